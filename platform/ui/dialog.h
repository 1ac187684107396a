#pragma once
// Dialogs built from templates, and the data exchange between controls and members.
//
// A template gives sizes and positions in dialog units of its font: a horizontal unit is a
// quarter of the font's average character width, a vertical unit an eighth of its height.
#include <memory>
#include <span>

#include "platform/core/cstring.h"
#include "platform/ui/wnd.h"

struct DialogControlTemplate {
    const char16_t*
        windowClass;  // u"EDIT", u"BUTTON", u"STATIC", u"SysListView32", u"msctls_updown32"
    int id;
    const char16_t* text;  // for SS_ICON statics, unused (see iconId)
    int x, y, cx, cy;
    DWORD style;
    DWORD exStyle;
    UINT iconId = 0;  // SS_ICON: the icon resource named by number
};

struct DialogTemplate {
    int x, y, cx, cy;
    DWORD style;
    DWORD exStyle;
    const char16_t* caption;
    const char16_t* fontFace;  // u"MS Shell Dlg" means the desktop's default sans-serif
    int pointSize;
    int weight;
    bool italic;
    int charset;
    std::span<const DialogControlTemplate> controls;
};

class CDialog;
namespace platform {
bool ModalRunEnded(const CDialog& dialog);
}

class CDataExchange {
  public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    // The edit control that a failure moves the focus to.
    void PrepareEditCtrl(int id) { m_idLastControl = id; }
    // Focus to the last prepared control, its whole text selected; ends the exchange.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CDialog* m_pDlgWnd;

  private:
    int m_idLastControl = 0;
};

void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);
// "%u" both ways; a text without a digit fails with "Enter a positive integer."
void DDX_Text(CDataExchange* dx, int id, UINT& value);
// Saving direction only; fails with "Enter an integer between %1 and %2."
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue);

class CDialog : public CWnd {
  public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Creates the window hidden from the template, runs OnInitDialog, centres and shows it
    // and runs a modal loop until EndDialog or a quit request. A dialog ended in
    // OnInitDialog, or one whose loop a waiting quit request ends at once, is never shown.
    // -1 after a quit request or when the template is missing; the dialog is the main window
    // no more once its run is over.
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    // Runs DoDataExchange; FALSE when a validation failed (its message has been shown).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // The command Enter gives when the focus is on no push button.
    void SetDefID(UINT id);
    DWORD GetDefID() const;
    // Moves the focus to a control of the dialog.
    void GotoDlgCtrl(CWnd* control);
    UINT GetTemplateId() const { return m_nIDTemplate; }

    virtual BOOL OnInitDialog();

    // Layer use: whether notifications are held back (an exchange is running).
    bool NotificationsLocked() const { return m_lockNotify > 0; }

  protected:
    virtual void DoDataExchange(CDataExchange* dx);
    virtual void OnOK();
    virtual void OnCancel();
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()

  private:
    // The backend's own handling of what no map entry and no dialog default takes.
    LRESULT BackendDefault(UINT message, WPARAM wParam, LPARAM lParam);
    // The owner of the modal run's window: the parent, else the main window, if it exists.
    CWnd* OwnerOfRun() const;
    friend bool platform::ModalRunEnded(const CDialog& dialog);

    struct ModalState;
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    UINT m_defId = 0;
    int m_lockNotify = 0;
    std::unique_ptr<ModalState> m_modal;
};

class CDialogEx : public CDialog {
  public:
    using CDialog::CDialog;

  protected:
    DECLARE_MESSAGE_MAP()
};

namespace platform {
// Dialog templates by number; the program registers its own.
void RegisterDialogTemplate(UINT id, const DialogTemplate* dialogTemplate);
const DialogTemplate* FindDialogTemplate(UINT id);
// Pixels per dialog unit of a template's font, times 4 (x) and 8 (y): the base units.
struct BaseUnits {
    int cx;
    int cy;
};
BaseUnits DialogBaseUnits(const DialogTemplate& dialogTemplate);
}  // namespace platform

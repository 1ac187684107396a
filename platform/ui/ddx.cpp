// Data exchange between a dialog's controls and its members, and their validation.
#include "platform/core/crt.h"
#include "platform/core/exceptions.h"
#include "platform/core/string_table.h"
#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"
#include "platform/ui/prompts.h"

// Always throws, so the rest of the exchange is abandoned and callers need no return after it. A
// missing control only skips the focus and selection.
void CDataExchange::Fail() {
    if (CWnd* control = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
        control->SetFocus();
        platform::SelectAllText(*control);
    }
    throw CUserException();
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // A wrapper that already has a window is left alone, so repeated exchanges do not attach it
    // twice.
    if (control.m_hWnd != nullptr)
        return;
    CWnd* item = dx->m_pDlgWnd->GetDlgItem(id);
    if (item == nullptr)
        throw CInvalidArgException();
    control.Attach(item->m_hWnd);
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    CWnd* item = dx->m_pDlgWnd->GetDlgItem(id);
    if (item == nullptr)
        return;
    if (dx->m_bSaveAndValidate)
        value = item->GetWindowText();
    else
        item->SetWindowText(value);
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
    dx->PrepareEditCtrl(id);
    CWnd* item = dx->m_pDlgWnd->GetDlgItem(id);
    if (item == nullptr)
        return;
    if (!dx->m_bSaveAndValidate) {
        item->SetWindowText(crt::FormatUnsigned(value));
        return;
    }
    // Scanned into a local: when the text is not a number, Fail throws before the assignment and
    // the member keeps its old value.
    std::uint32_t parsed = 0;
    if (!crt::ScanUnsigned(item->GetWindowText().View(), parsed)) {
        AfxMessageBox(platform::LoadString(platform::IDS_PARSE_UINT), MB_ICONEXCLAMATION);
        dx->Fail();
    }
    value = parsed;
}

// No control id comes in and Fail goes by m_idLastControl, so this has to follow the DDX call of
// the field it checks. Both limits are allowed: with 1 to 100, 100 passes and 101 fails.
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue) {
    if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue))
        return;
    AfxMessageBox(FormatMessageText(platform::LoadString(platform::IDS_PARSE_INT_RANGE),
                                    crt::FormatUnsigned(minValue).View(),
                                    crt::FormatUnsigned(maxValue).View()),
                  MB_ICONEXCLAMATION);
    dx->Fail();
}

#pragma once
// The About box: the program's name, version and notice, and an OK button.
#include "platform/ui/dialog.h"

class CAboutDlg : public CDialogEx {
  public:
    CAboutDlg();
    ~CAboutDlg() override;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()
};

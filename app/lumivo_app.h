#pragma once
// CLumivoApp: the application object. Start-up runs the main dialog modally and the
// program ends with it.
#include "platform/ui/app.h"

class CLumivoApp : public CWinApp {
  public:
    CLumivoApp();
    ~CLumivoApp() override;
    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

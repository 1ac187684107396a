#include "app/lumivo_app.h"

// The one application object.
CLumivoApp theApp;

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include "platform/core/exceptions.h"
#include "platform/ui/app.h"
#include "platform/ui/window_impl.h"

namespace platform {

int RunApplication(int argc, char** argv) {
    QApplication application(argc, argv);
    // The toolkit's own dialogs keep settings of their own; this program writes nothing,
    // so theirs go to a private folder that is removed at the end.
    QTemporaryDir scratch;
    if (scratch.isValid()) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, scratch.path());
    }
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 1;
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    app->m_pszExeName = FromQString(exe.completeBaseName());
    if (app->m_pszAppName.IsEmpty())
        app->m_pszAppName = app->m_pszExeName;
    QCoreApplication::setApplicationName(ToQString(app->m_pszAppName));
#ifdef APP_VERSION
    QCoreApplication::setApplicationVersion(QStringLiteral(APP_VERSION));
#endif
    app->m_pszHelpFilePath = FromQString(QDir::toNativeSeparators(
        exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName() + QStringLiteral(".HLP")));
    try {
        if (app->InitInstance())
            return app->Run();
    } catch (const CException& e) {
        ReportException(e);
    }
    return app->ExitInstance();
}

}  // namespace platform

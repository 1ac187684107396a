#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtWidgets/QApplication>

#include <memory>

#include "platform/core/exceptions.h"
#include "platform/ui/app.h"
#include "platform/ui/backend.h"
#include "platform/ui/qt/plain_text.h"
#include "platform/ui/qt/startup.h"

namespace platform {

int RunApplication(int argc, char** argv) {
    // The toolkit takes options of its own from the command line (-reverse, -stylesheet,
    // -platform, -qwindowgeometry and more). No argument may change what the program does or
    // shows, so the toolkit gets the program's name alone; the arguments only go into the
    // restart command.
    KeepProgramArguments(argc, argv);
    char* toolkitArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    int toolkitArgc = toolkitArgv[0] != nullptr ? 1 : 0;
    SayWhenMemoryRunsOut();
    const auto application = [&] {
        ToolkitStartGuard guard;
        ChooseDisplaySystem();
        AvoidStartUpWrites(guard);
        return std::make_unique<QApplication>(toolkitArgc, toolkitArgv);
    }();
    const ThreadStartWatch threads;
#ifdef Q_OS_UNIX
    // The toolkit's own dialogs keep settings of their own (the file dialog its history and
    // last folder). Nothing may be written, however the process ends: their file would lie
    // beneath a device, where no folder can be made, so saving fails quietly and each
    // dialog starts afresh.
    const QString nowhere = QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
#endif
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 1;
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    NameApplication(
        *app, FromQString(exe.completeBaseName()),
        FromQString(QDir::toNativeSeparators(exe.absolutePath() + QLatin1Char('/') +
                                             exe.completeBaseName() + QStringLiteral(".HLP"))));
    QCoreApplication::setApplicationName(ToQString(app->m_pszAppName));
#ifdef APP_VERSION
    QCoreApplication::setApplicationVersion(QStringLiteral(APP_VERSION));
#endif
    return RunApplicationObject(*app);
}

}  // namespace platform

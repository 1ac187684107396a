// The yardstick for Lumivo's start-up: Qt alone, showing the file dialog Lumivo asks for
// the roster with (the toolkit's own dialog, the options and the filter of the Qt
// backend's ChooseFile, no owner). It cancels the dialog once its first frame is on
// screen and prints when that was.
#include <QtCore/QSettings>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

#include <chrono>
#include <cstdio>

#include "bench/first_frame.h"

int main(int argc, char** argv) {
    const long long mainAt = bench::SteadyNowNs();
    const bench::Deadline deadline(std::chrono::seconds(30),
                                   "bare_file_dialog: the file dialog was not on screen in 30 s");
    QApplication application(argc, argv);
    // As in Lumivo: the dialog keeps no history or last folder, so every run starts afresh
    // and none writes the user's settings.
    const QString nowhere = QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
    QFileDialog dialog;
    bench::FirstFrameWatch watch([&](QWidget& shown) { return &shown == &dialog; },
                                 [&](QWidget&) {
                                     QMetaObject::invokeMethod(&dialog, &QDialog::reject,
                                                               Qt::QueuedConnection);
                                 });
    application.installEventFilter(&watch);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ReadOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // Lumivo's filter "*.csv|*.csv||" names its patterns alone.
    dialog.setNameFilters({QStringLiteral("*.csv")});
    dialog.exec();
    if (watch.ShownAt() == 0 || !watch.Unexpected().isEmpty()) {
        std::fprintf(
            stderr, "bare_file_dialog: the file dialog was not shown alone%s%s\n",
            watch.Unexpected().isEmpty() ? "" : "; also shown: ", qPrintable(watch.Unexpected()));
        return 2;
    }
    std::printf("main_ns=%lld\n", mainAt);
    std::printf("mark_ns=%lld\n", watch.ShownAt());
    return 0;
}

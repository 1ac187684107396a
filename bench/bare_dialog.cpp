// The smallest Qt dialog program, the yardstick for Lumivo's start-up: it shows one empty
// dialog and ends right after the first paint, printing when that paint came. With --text
// the dialog shows one line of text, so its first paint needs the font system, as any
// window with text does (an empty one starts the font system only at exit).
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

long long SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class FirstPaintDialog : public QDialog {
  public:
    long long paintedAt = 0;

  protected:
    void paintEvent(QPaintEvent* event) override {
        QDialog::paintEvent(event);
        if (paintedAt == 0) {
            paintedAt = SteadyNowNs();
            QTimer::singleShot(0, this, &QDialog::accept);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    const long long mainAt = SteadyNowNs();
    QApplication application(argc, argv);
    FirstPaintDialog dialog;
    dialog.setWindowTitle(QStringLiteral("bare_dialog"));
    dialog.resize(400, 300);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QStringLiteral("Choose a file"), &dialog));
    }
    // A platform that never paints must not hang the comparison.
    QTimer::singleShot(10'000, &dialog, &QDialog::reject);
    dialog.exec();
    if (dialog.paintedAt == 0) {
        std::fprintf(stderr, "bare_dialog: no paint within 10 s\n");
        return 2;
    }
    // Steady clock times, so that the launcher can subtract its own start time.
    std::printf("main_ns=%lld\n", mainAt);
    std::printf("mark_ns=%lld\n", dialog.paintedAt);
    return 0;
}

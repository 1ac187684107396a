// Makes the README's pictures from the real main window on the offscreen platform: the
// idle window, a spin, a three-winner result and the About box.
//   screenshots <roster.csv> <output folder>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <string>

#include "platform/core/clock.h"
#include "platform/testing/manual_clock.h"
#include "platform/testing/toolkit_qt.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "ui/lumivo_dlg.h"
#include "ui/resource.h"

namespace {
// Answers every prompt at once and without a window, so that no question holds up the script: the
// file is the one given, and a message goes to stderr and counts as OK.
class OneFile : public Prompts {
  public:
    explicit OneFile(std::string path) : m_path(std::move(path)) {}
    int MessageBox(const MessageBoxRequest& request) override {
        std::fprintf(stderr, "message: %s\n", request.text.ToUtf8().c_str());
        return IDOK;
    }
    bool ChooseFile(const FileDialogRequest&, CString& path) override {
        path = CString::FromUtf8(m_path);
        return true;
    }

  private:
    std::string m_path;
};

class App : public CWinApp {
  public:
    App() { m_pszAppName = CString(u"Lumivo"); }
};

// As a click on the button does.
void Press(const CWnd& button) {
    if (auto* push = qobject_cast<QPushButton*>(platform::testing::WidgetOf(button.m_hWnd)))
        push->click();
}

bool Save(QWidget* window, const QString& file) {
    const bool ok = window->grab().save(file);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    return ok;
}
}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin as it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: screenshots <roster.csv> <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/');
    App app;
    OneFile prompts(argv[1]);
    platform::ScopedPrompts usePrompts(prompts);
    // Replaces the program's clock before the dialog exists, so the spin follows the Advance calls
    // below, not the speed of the machine.
    platform::ManualClock clock;
    platform::ScopedClock useClock(clock);

    CLumivoDlg dlg;
    app.m_pMainWnd = &dlg;
    bool ok = true;
    QTimer script;
    script.setSingleShot(true);
    // DoModal blocks until the dialog ends, so the whole script runs from a timer inside its event
    // loop.
    QObject::connect(&script, &QTimer::timeout, [&] {
        QWidget* window = platform::testing::WidgetOf(dlg.m_hWnd);
        CButton start, stop;
        CEdit count;
        start.Attach(dlg.GetDlgItem(IDOK)->m_hWnd);
        stop.Attach(dlg.GetDlgItem(IDC_STOP)->m_hWnd);
        count.Attach(dlg.GetDlgItem(IDC_COUNT)->m_hWnd);
        ok &= Save(window, out + QStringLiteral("idle.png"));

        count.SetWindowText(CString(u"3"));
        Press(start);
        clock.Advance(700);
        ok &= Save(window, out + QStringLiteral("spin.png"));
        // Three passes match the count of 3 entered above. A stop only fixes the record and a
        // later tick hands it over, so each press is followed by time for that tick and then for
        // the pick to finish. Until the next pick has ticked, a stop would fix nothing.
        for (int pick = 0; pick < 3; ++pick) {
            Press(stop);
            clock.Advance(100);
            clock.Advance(300);
        }
        ok &= Save(window, out + QStringLiteral("result.png"));

        QTimer about;
        // Looks every 50 ms for a visible top-level window other than the main one, and stops
        // itself before saving so that the picture is taken once.
        QObject::connect(&about, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w != window) {
                    about.stop();
                    ok &= Save(w, out + QStringLiteral("about.png"));
                    w->close();
                }
        });
        // Started before the message is sent: the About box is up while SendMessage has yet to
        // return, and this timer is what closes it.
        about.start(50);
        dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        // Lets DoModal return, which ends the program.
        dlg.EndDialog(IDCANCEL);
    });
    script.start(200);
    dlg.DoModal();
    // A failed picture does not stop the later ones, but it makes the exit code 1.
    return ok ? 0 : 1;
}

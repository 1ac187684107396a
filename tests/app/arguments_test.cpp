// The toolkit's own command-line options change nothing: a run with one of them looks the
// same as a run without, in the file dialog and in the main window. The arguments still
// reach the restart command whole, the restart switch after them.
#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QWindow>
#include <QtWidgets/QStyle>

#include <fstream>
#include <ostream>
#include <tuple>

#include "platform/testing/recorded.h"
#include "real_run.h"

using namespace realrun;

namespace {

// What a user sees of a run, and what the toolkit's options would change. The main window's
// title, icon and place are its native window's, where the toolkit puts what the options
// ask for.
struct Seen {
    std::string dialogTitle, dialogGeometry;
    std::string mainTitle, mainSize, mainIcon;
    QPoint mainPlace;
    std::string direction, styleSheet, style, platform, session;

    // The program centres its main window, and the frame's margins, which the toolkit
    // learns late, move it by a pixel or two from run to run.
    bool operator==(const Seen& o) const {
        const auto text = [](const Seen& s) {
            return std::tie(s.dialogTitle, s.dialogGeometry, s.mainTitle, s.mainSize, s.mainIcon,
                            s.direction, s.styleSheet, s.style, s.platform, s.session);
        };
        return text(*this) == text(o) && (mainPlace - o.mainPlace).manhattanLength() <= 4;
    }
    friend void PrintTo(const Seen& s, std::ostream* os) {
        *os << "{dialog \"" << s.dialogTitle << "\" " << s.dialogGeometry << ", main \""
            << s.mainTitle << "\" " << s.mainSize << " at " << s.mainPlace.x() << ","
            << s.mainPlace.y() << " icon " << s.mainIcon << ", direction " << s.direction
            << ", style sheet \"" << s.styleSheet << "\", style " << s.style << ", platform "
            << s.platform << ", session " << s.session << "}";
    }
};

std::string Size(const QWidget& w) {
    return std::to_string(w.width()) + "x" + std::to_string(w.height());
}

std::string Geometry(const QWidget& w) {
    return Size(w) + "+" + std::to_string(w.x()) + "+" + std::to_string(w.y());
}

// One run with these arguments after the program's name; what it showed.
Seen Look(const std::string& roster, const std::vector<std::string>& arguments,
          CString* restart = nullptr) {
    Seen seen;
    Script script{roster};
    script.inDialog = [&](QFileDialog& dialog) {
        seen.dialogTitle = dialog.windowTitle().toStdString();
        seen.dialogGeometry = Geometry(dialog);
    };
    script.inMainWindow = [&](QWidget& main) {
        const QWindow* native = main.windowHandle();
        ASSERT_NE(native, nullptr);
        seen.mainTitle = native->title().toStdString();
        seen.mainSize = Size(main);
        const QImage icon = native->icon().pixmap(16).toImage();
        seen.mainIcon =
            icon.isNull() ? "none" : QString::number(icon.pixel(8, 8), 16).toStdString();
        seen.mainPlace = native->position();
        seen.direction = QGuiApplication::isRightToLeft() ? "right to left" : "left to right";
        seen.styleSheet = qApp->styleSheet().toStdString();
        seen.style = QApplication::style()->name().toStdString();
        seen.platform = QGuiApplication::platformName().toStdString();
        seen.session = qApp->isSessionRestored() ? "restored" : "new";
    };
    std::vector<std::string> command{"Lumivo"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const Outcome run = RunProgram(command, script);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.mainWindowSeen);
    if (restart)
        *restart = platform::testing::RestartCommandLine();
    return seen;
}

}  // namespace

// Each option in a process of its own, beside a plain run: the toolkit keeps some of what
// an option set (the layout direction) for the next application in the same process.
struct Case {
    const char* name;
    std::vector<std::string> (*arguments)(const Session&, const Seen& plain);
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class Arguments : public ::testing::TestWithParam<Case> {};

TEST_P(Arguments, ChangeNothingAndReachTheRestartCommand) {
    Session session;
    const std::string roster = session.WriteRoster();
    const Seen plain = Look(roster, {});
    ASSERT_FALSE(plain.mainTitle.empty());
    const std::vector<std::string> arguments = GetParam().arguments(session, plain);

    CString restart;
    EXPECT_EQ(Look(roster, arguments, &restart), plain);

    std::string expected = "Lumivo";
    for (const std::string& argument : arguments)
        expected += " " + argument;
    const std::string command = restart.ToUtf8();
    EXPECT_EQ(command.substr(0, expected.size()), expected);
    EXPECT_EQ(command.substr(expected.size(), 26), " /RestartByRestartManager:")
        << "the restart switch follows the arguments: " << command;
}

std::string StyleSheet(const Session& session) {
    const std::string sheet = (session.data() / "red.qss").string();
    std::ofstream(sheet) << "* { background: red; color: yellow; }\n";
    return sheet;
}

std::string Icon(const Session& session) {
    const std::string icon = (session.data() / "icon.png").string();
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(QString::fromStdString(icon));
    return icon;
}

using Arguments_ = std::vector<std::string>;
INSTANTIATE_TEST_SUITE_P(
    ToolkitOptions, Arguments,
    ::testing::Values(
        Case{"reverse", [](const Session&, const Seen&) { return Arguments_{"-reverse"}; }},
        Case{"reverse_two_dashes",
             [](const Session&, const Seen&) { return Arguments_{"--reverse"}; }},
        Case{"stylesheet",
             [](const Session& s, const Seen&) {
                 return Arguments_{"-stylesheet", StyleSheet(s)};
             }},
        Case{"stylesheet_joined",
             [](const Session& s, const Seen&) {
                 return Arguments_{"-stylesheet=" + StyleSheet(s)};
             }},
        Case{"style",
             [](const Session&, const Seen& plain) {
                 return Arguments_{"-style", plain.style == "windows" ? "fusion" : "windows"};
             }},
        Case{"platform",
             [](const Session&, const Seen&) {
                 return Arguments_{"-platform", "minimal"};
             }},
        Case{"qwindowtitle",
             [](const Session&, const Seen&) {
                 return Arguments_{"-qwindowtitle", "Another title"};
             }},
        Case{"qwindowgeometry",
             [](const Session&, const Seen&) {
                 return Arguments_{"-qwindowgeometry", "320x200+11+12"};
             }},
        Case{"qwindowicon",
             [](const Session& s, const Seen&) {
                 return Arguments_{"-qwindowicon", Icon(s)};
             }},
        Case{"session",
             [](const Session&, const Seen&) {
                 return Arguments_{"-session", "lumivo_1"};
             }}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

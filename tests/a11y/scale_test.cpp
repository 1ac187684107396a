// High-density screens: at scale factor 2 the main dialog keeps its layout in logical
// pixels and draws with twice the device pixels. The factor must be set before the
// application object exists, so each factor runs in a child process of this binary.
#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtGui/QFontInfo>
#include <QtGui/QPixmap>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "layout_probe.h"
#include "qt_harness.h"

using namespace testing_ui;

namespace {

// The harness's fixture, used outside a test run to show the dialog once.
class Probe : public QtDialogTest {
  public:
    // The test base class leaves this pure virtual; an empty body lets the fixture be created by
    // hand.
    void TestBody() override {}
    // Shows the dialog once and prints its measures from inside the running body. The result is
    // false if the body never ran, which becomes the child's exit code.
    bool Print() {
        CLumivoDlg dlg;
        const std::string roster = dir.Write("r.csv", "No,Name\n1,Ann\n2,Bo\n");
        Run(dlg, roster, [&] {
            std::printf("layout dpr %g\n", window->devicePixelRatioF());
            std::printf("layout window %d %d\n", window->width(), window->height());
            // The pixmap's size is in device pixels, unlike the widget sizes printed around it, so
            // it shows whether drawing really got denser.
            const QPixmap shot = window->grab();
            std::printf("layout grab %d %d\n", shot.width(), shot.height());
            // Controls are named by their position among the window's direct children, so both
            // runs must create them in the same order to be comparable.
            int index = 0;
            for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                const QRect r = child->geometry();
                std::printf("layout control%d %d %d %d %d\n", index++, r.x(), r.y(), r.width(),
                            r.height());
            }
            const QWidget* shown = platform::testing::WidgetOf(readout.m_hWnd);
            std::printf("layout readout-font-px %d\n", QFontInfo(shown->font()).pixelSize());
        });
        std::fflush(stdout);
        return m_bodyRan;
    }
};

// "what" -> numbers, from the child's lines.
using Layout = std::map<std::string, std::vector<double>>;

// Returns an empty layout when the child fails, with the reason in errors. On success errors still
// holds whatever the child wrote to standard error.
Layout RunChild(const QString& factor, QString& errors) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), factor);
    // These would alter the scaling as well; a value inherited from the developer's environment
    // could upset the factor under test.
    for (const char* other : {"QT_SCREEN_SCALE_FACTORS", "QT_SCALE_FACTOR_ROUNDING_POLICY",
                              "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI"})
        env.remove(QString::fromLatin1(other));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(a11y::kPrintLayoutFlag)});
    Layout layout;
    // Also false when the child could not be started, not just after the 60 seconds.
    if (!child.waitForFinished(60000)) {
        child.kill();
        // Gives the killed process time to end before the QProcess object is destroyed.
        child.waitForFinished(5000);
        errors = QStringLiteral("the child did not finish");
        return layout;
    }
    errors = QString::fromLocal8Bit(child.readAllStandardError());
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        errors += QStringLiteral("\nexit code %1").arg(child.exitCode());
        return layout;
    }
    const QStringList lines =
        QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Skips other output, and layout lines without a number. "layout window 400 300" passes
        // and is stored as "window" -> {400, 300}.
        if (words.size() < 3 || words[0] != QStringLiteral("layout"))
            continue;
        // A name printed twice would append to the same list, which the size checks and
        // comparisons in the test would then catch.
        std::vector<double>& numbers = layout[words[1].toStdString()];
        for (qsizetype i = 2; i < words.size(); ++i)
            numbers.push_back(words[i].toDouble());
    }
    return layout;
}

}  // namespace

int a11y::PrintLayout() {
    Probe probe;
    return probe.Print() ? 0 : 1;
}

TEST(Scale, LayoutKeepsItsLogicalSizesAtFactorTwo) {
    QString errors1, errors2;
    const Layout one = RunChild(QStringLiteral("1"), errors1);
    const Layout two = RunChild(QStringLiteral("2"), errors2);
    // A failed child shows up as an empty layout, so its errors are reported here before any
    // lookup.
    ASSERT_FALSE(one.empty()) << errors1.toStdString();
    ASSERT_FALSE(two.empty()) << errors2.toStdString();

    // at() throws on a missing name, so presence is asserted first.
    ASSERT_EQ(one.count("dpr"), 1u);
    ASSERT_EQ(two.count("dpr"), 1u);
    EXPECT_EQ(one.at("dpr"), std::vector<double>{1});
    EXPECT_EQ(two.at("dpr"), std::vector<double>{2});

    // Every control where it was, in logical pixels, and the window the same size.
    int controls = 0;
    for (const auto& [what, numbers] : one) {
        // True only when the name begins with "control"; the other measures are compared
        // separately below.
        if (what.rfind("control", 0) != 0)
            continue;
        ++controls;
        ASSERT_EQ(two.count(what), 1u) << what;
        // Compares x, y, width and height exactly, with no tolerance for rounding.
        EXPECT_EQ(two.at(what), numbers) << what << " moved or changed size";
    }
    EXPECT_EQ(controls, 9) << "the main dialog's template has nine controls";
    // The loop above sees only names from factor 1; this one finds extras at factor 2.
    for (const auto& [what, numbers] : two) {
        if (what.rfind("control", 0) == 0) {
            EXPECT_EQ(one.count(what), 1u) << what << " appeared only at factor 2";
        }
    }
    ASSERT_EQ(one.at("window").size(), 2u);
    EXPECT_EQ(two.at("window"), one.at("window"));
    EXPECT_GT(one.at("window")[0], 300) << "a window of a sensible width";

    // Twice the device pixels each way.
    ASSERT_EQ(two.at("grab").size(), 2u);
    // At factor 1 device and logical pixels coincide, which makes the window's size the base for
    // the doubled values that follow.
    EXPECT_EQ(one.at("grab"), one.at("window"));
    EXPECT_EQ(two.at("grab")[0], 2 * one.at("window")[0]);
    EXPECT_EQ(two.at("grab")[1], 2 * one.at("window")[1]);

    // The readout's big text is as big in logical pixels.
    ASSERT_EQ(one.at("readout-font-px").size(), 1u);
    EXPECT_GT(one.at("readout-font-px")[0], 0);
    EXPECT_EQ(two.at("readout-font-px"), one.at("readout-font-px"));
}

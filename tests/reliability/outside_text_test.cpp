// Text from outside, however long or odd, on every backend: the readout and the winners
// list show it as the characters it is, lay out no more than its start, and give every unit
// back where the program reads it.
#include <string>
#include <vector>

#include "harness.h"
#include "long_texts.h"
#include "platform/ui/shown_text.h"

using namespace testing_ui;

class ReliabilityOutsideText : public DialogTest {};

TEST_F(ReliabilityOutsideText, LongTextsShowTheirStartAndStayWhole) {
    for (const LongText& c : LongTexts()) {
        SCOPED_TRACE(c.name);
        CLumivoDlg dlg;
        Run(dlg, dir.Write("r.csv", LongTextRoster(c)), [&] {
            platform::testing::Click(start);
            clock.Advance(CLumivoDlg::kTickMs);
            platform::testing::Click(stop);
            clock.Advance(CLumivoDlg::kTickMs);
            const std::string whole = "2048 " + c.field;
            EXPECT_TRUE(readout.GetWindowText().ToUtf8() == whole)
                << "the readout keeps every unit";
            const CString shown = platform::testing::ShownText(readout);
            EXPECT_TRUE(shown.View().starts_with(u"2048 "));
            EXPECT_LE(static_cast<std::size_t>(shown.GetLength()), platform::kEditShownUnits + 1)
                << "the edit lays out no more than it can show";
            EXPECT_TRUE(Cell(0, 1) == c.field) << "the cell keeps every unit";
            EXPECT_TRUE(Cell(0, 3) == c.field);
        });
    }
}

TEST_F(ReliabilityOutsideText, FieldsShowLiterallyInTheReadoutAndTheList) {
    ExpectOneRecordDraws({
        {"tags",
         "<b>x</b>,<img src=x>,&amp;,<i>555</i>,,<a href=x>club</a>",
         "<b>x</b> <img src=x>",
         {"<b>x</b>", "<img src=x>", "&amp;", "<i>555</i>", "<a href=x>club</a>"}},
        {"entities, the Chinese name standing in",
         "&lt;1&gt;,,&amp;&#65;",
         "&lt;1&gt; &amp;&#65;",
         {"&lt;1&gt;", "", "&amp;&#65;", "", ""}},
    });
}

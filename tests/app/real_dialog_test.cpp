// A whole run as a user makes it: the real file dialog, a typed path, the main window,
// its close box. Afterwards the home folder must be as empty as before and the roster
// file untouched: the program, and the toolkit's dialogs on its behalf, write nothing.
#include "real_run.h"

using namespace realrun;

TEST(RealDialog, WritesNothingAndLeavesTheRosterAlone) {
    Session session;
    const std::string roster = session.WriteRoster();
    const std::string before = Bytes(roster);
    const auto modified = Modified(roster);

    const Outcome run = RunProgram({"Lumivo"}, Script{roster});

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.dialogSeen);
    EXPECT_TRUE(run.mainWindowSeen);
    EXPECT_EQ(Tree(session.home()), std::vector<std::string>{})
        << "nothing written under the home folder";
    EXPECT_EQ(Bytes(roster), before);
    EXPECT_EQ(Modified(roster), modified);
}

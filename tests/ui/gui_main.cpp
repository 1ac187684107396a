// The window tests run inside the backend's process set-up (on Qt, its application object
// for the whole run).
#include <gtest/gtest.h>

#include "platform/testing/driver.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return platform::testing::RunTests(argc, argv, [] { return RUN_ALL_TESTS(); });
}

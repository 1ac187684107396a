// The toolkit's application object lives for the whole run. With --print-layout the
// binary is the scale test's child instead.
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <cstring>

#include "layout_probe.h"
#include "recorder.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], a11y::kPrintLayoutFlag) == 0)
            return a11y::PrintLayout();
    a11y::StartRecording();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#pragma once
// For the window tests that look at the toolkit's own widgets: what only the Qt backend has.
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "harness.h"
#include "platform/testing/toolkit_qt.h"

namespace testing_ui {

class QtDialogTest : public DialogTest {
  protected:
    INT_PTR Run(CLumivoDlg& dlg, const std::optional<std::string>& rosterPath,
                const std::function<void()>& body) {
        return DialogTest::Run(dlg, rosterPath, [&] {
            window = platform::testing::WidgetOf(dlg.m_hWnd);
            body();
        });
    }

    QWidget* window = nullptr;  // the dialog's window while it runs
};

}  // namespace testing_ui

// What the Win32 backend hands to GDI: the readout's font as asked.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"

using namespace testing_ui;

class GdiTest : public DialogTest {};

TEST_F(GdiTest, TheReadoutsFontHasOnlyItsFaceHeightAndCharacterSet) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n"), [&] {
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(readout.m_hWnd, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        LOGFONTW got{};
        ASSERT_EQ(::GetObjectW(font, sizeof(got), &got), static_cast<int>(sizeof(got)));
        const HDC screen = ::GetDC(nullptr);
        const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
        LOGFONTW want{};
        want.lfHeight = -::MulDiv(600, dpi, 720);
        want.lfCharSet = DEFAULT_CHARSET;
        std::copy_n(L"Arial", 6, want.lfFaceName);
        EXPECT_EQ(got.lfHeight, want.lfHeight);
        EXPECT_EQ(got.lfWeight, 0) << "the default weight";
        EXPECT_EQ(got.lfQuality, DEFAULT_QUALITY) << "the user's font smoothing";
        EXPECT_EQ(std::wstring(got.lfFaceName), L"Arial");
        // Field by field, every other one is zero.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof(got)), 0);
    });
}

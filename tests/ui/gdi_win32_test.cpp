// What the Win32 backend hands to GDI: the readout's font as asked, and an erase that gives
// the context back as it came.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"

using namespace testing_ui;

// Both tests open the dialog on a one-line roster through Run and, inside its modal loop, question
// the live window with plain Win32 calls. One fetches the readout's font handle and compares the
// LOGFONTW behind it with one built by hand. The other sends WM_ERASEBKGND with a memory context,
// then checks a drawn pixel and the context's state.
class GdiTest : public DialogTest {};

TEST_F(GdiTest, TheReadoutsFontHasOnlyItsFaceHeightAndCharacterSet) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n"), [&] {
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(readout.m_hWnd, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        LOGFONTW got{};
        // A return of the full size means the whole structure was filled, which the memcmp below
        // relies on.
        ASSERT_EQ(::GetObjectW(font, sizeof(got), &got), static_cast<int>(sizeof(got)));
        const HDC screen = ::GetDC(nullptr);
        const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
        LOGFONTW want{};
        // At 96 dpi this gives -80; the negative sign asks for character height, not cell height.
        want.lfHeight = -::MulDiv(600, dpi, 720);
        want.lfCharSet = DEFAULT_CHARSET;
        // Six characters: five letters and the terminating null.
        std::copy_n(L"Arial", 6, want.lfFaceName);
        EXPECT_EQ(got.lfHeight, want.lfHeight);
        EXPECT_EQ(got.lfWeight, 0) << "the default weight";
        EXPECT_EQ(got.lfQuality, DEFAULT_QUALITY) << "the user's font smoothing";
        EXPECT_EQ(std::wstring(got.lfFaceName), L"Arial");
        // Field by field, every other one is zero.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof(got)), 0);
    });
}

TEST_F(GdiTest, AnEraseLeavesTheStretchModeAndBrushOriginAsItFoundThem) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n"), [&] {
        CRect client;
        dlg.GetClientRect(&client);
        const HDC screen = ::GetDC(nullptr);
        const HDC dc = ::CreateCompatibleDC(screen);
        // Made from the screen, since a new memory context holds a monochrome bitmap and would
        // yield another.
        const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.Width(), client.Height());
        ::ReleaseDC(nullptr, screen);
        // Kept to be selected back, as a bitmap must leave its context before it is deleted.
        const HGDIOBJ old = ::SelectObject(dc, bitmap);
        const RECT all{0, 0, client.Width(), client.Height()};
        ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        // With two modes, an erase that always left the same one behind fails one pass.
        for (const int mode : {COLORONCOLOR, BLACKONWHITE}) {
            SCOPED_TRACE(mode);
            ::SetStretchBltMode(dc, mode);
            ::SetBrushOrgEx(dc, 3, 5, nullptr);
            // Through the window's procedure, as the system erases it.
            EXPECT_NE(::SendMessageW(dlg.m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0),
                      0);
            EXPECT_EQ(::GetPixel(dc, client.Width() - 2, client.Height() / 2), RGB(255, 255, 255))
                << "the erase drew the background";
            EXPECT_EQ(::GetStretchBltMode(dc), mode);
            POINT origin{};
            ::GetBrushOrgEx(dc, &origin);
            EXPECT_EQ(origin.x, 3);
            EXPECT_EQ(origin.y, 5);
        }
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    });
}

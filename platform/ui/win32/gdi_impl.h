#pragma once
// What the Win32 backend keeps behind fonts, bitmaps and device contexts. Private.
#include "platform/core/cstring.h"
#include "platform/ui/gdi.h"

struct FontData {
    HFONT font = nullptr;
    int pixelHeight = 0;
    ~FontData() {
        if (font != nullptr)
            ::DeleteObject(font);
    }
};

struct BitmapData {
    HBITMAP bitmap = nullptr;
    ~BitmapData() {
        if (bitmap != nullptr)
            ::DeleteObject(bitmap);
    }
};

struct CDC::Impl {
    HDC hdc = nullptr;
    bool memory = false;          // made by CreateCompatibleDC: this object deletes it
    HGDIOBJ original = nullptr;   // the bitmap a memory context came with
    CBitmap* selected = nullptr;  // the program's bitmap selected into it
    HWND paintWindow = nullptr;   // CPaintDC: the window being painted
    PAINTSTRUCT paint{};
};

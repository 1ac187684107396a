#pragma once
// Fonts, bitmaps, icons and drawing.
#include <memory>

#include "platform/core/cstring.h"
#include "platform/ui/wnd.h"

struct FontData;
struct BitmapData;

class CFont {
  public:
    CFont();
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;
    // pointSize in tenths of a point; the character height becomes
    // MulDiv(pointSize, the screen's vertical pixels per inch, 720) pixels.
    BOOL CreatePointFont(int pointSize, const CString& faceName, CDC* dc = nullptr);
    bool IsCreated() const { return m_data != nullptr; }
    FontData* GetData() const { return m_data.get(); }

  private:
    std::unique_ptr<FontData> m_data;
};

#ifndef _WIN32
struct BITMAP {
    int bmType = 0;
    int bmWidth = 0;
    int bmHeight = 0;
    int bmWidthBytes = 0;
    int bmPlanes = 0;
    int bmBitsPixel = 0;
};
#endif

class CBitmap {
  public:
    CBitmap();
    ~CBitmap();
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    // A bitmap resource (a packed device-independent bitmap) of the program.
    BOOL LoadBitmap(UINT id);
    bool IsLoaded() const { return m_data != nullptr; }
    // Fills the description; 0 without a bitmap.
    int GetBitmap(BITMAP* description) const;
    int GetObject(int size, void* description) const;
    BitmapData* GetData() const { return m_data.get(); }

  private:
    std::unique_ptr<BitmapData> m_data;
};

// The program's icon resources, at the system's standard large size; shared, never freed.
HICON LoadIcon(UINT id);
#ifndef _WIN32
int GetSystemMetrics(int index);
#endif

class CDC {
  public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    // A memory context, whose drawing target is the bitmap selected into it.
    BOOL CreateCompatibleDC(CDC* dc);
    // Returns the bitmap selected before (null at first).
    CBitmap* SelectObject(CBitmap* bitmap);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw,
                    int sh, DWORD rop);
    BOOL DrawIcon(int x, int y, HICON icon);
    BOOL DeleteDC();

    struct Impl;
    Impl* GetImpl() const { return m_impl.get(); }

  protected:
    std::unique_ptr<Impl> m_impl;
};

// Drawing inside WM_PAINT on the window's own surface.
class CPaintDC : public CDC {
  public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
};

namespace platform {
// Binary resources of the program, by kind and number; the bytes must outlive the program.
enum class ResourceKind { Icon, Bitmap };
void RegisterBinaryResource(ResourceKind kind, UINT id, const unsigned char* bytes,
                            std::size_t size);
}  // namespace platform

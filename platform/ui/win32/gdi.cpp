// Fonts, bitmaps, icons and drawing on GDI.
#include "platform/ui/gdi.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/ui/backend.h"
#include "platform/ui/menu.h"
#include "platform/ui/win32/gdi_impl.h"
#include "platform/ui/win32/window.h"

using platform::BinaryResource;
using platform::FindBinaryResource;

namespace {
// Makes fonts, bitmaps and icons as GDI handles and draws with them through device contexts.
// Bitmaps and icons are looked for in the executable first, then in registered bytes that are
// parsed here. A font or bitmap gets a new data record only once its handle exists, so a failed
// load leaves the object as it was. A memory context keeps the bitmap it came with and gets it
// back before deletion, while a paint context is closed by EndPaint instead. The menu methods
// update the system menu, if there is one, and the object's own record.
int ScreenDpiY() {
    const HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr)
        ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// Built byte by byte, so p needs no alignment. The top byte is made unsigned before its shift, as
// 0x80 or more shifted by 24 would not fit a signed int.
std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) |
           static_cast<std::uint32_t>(p[3]) << 24;
}
unsigned Le16(const unsigned char* p) {
    return static_cast<unsigned>(p[0] | p[1] << 8);
}
}  // namespace

CFont::CFont() = default;
CFont::~CFont() = default;

BOOL CFont::CreatePointFont(int pointSize, const CString& faceName, CDC*) {
    auto data = std::make_unique<FontData>();
    // The size is in tenths of a point and an inch has 72 points, hence 720: a size of 90 at 96
    // DPI gives 90 * 96 / 720 = 12 pixels. The floor of 1 matters because a height of 0 would make
    // GDI pick its own default.
    data->pixelHeight = std::max(1, MulDiv(pointSize, ScreenDpiY(), 720));
    LOGFONTW font{};
    // A negative height asks for the character height rather than the cell's.
    font.lfHeight = -data->pixelHeight;
    // Every other field stays zero: the default weight, and the quality the user chose for
    // the screen (font smoothing on or off).
    font.lfCharSet = DEFAULT_CHARSET;
    // Cut to one unit less than the field holds, so the zeroed last unit still ends the name.
    const auto face = faceName.View().substr(0, LF_FACESIZE - 1);
    std::copy(face.begin(), face.end(), font.lfFaceName);
    data->font = ::CreateFontIndirectW(&font);
    if (data->font == nullptr)
        return FALSE;
    m_data = std::move(data);
    return TRUE;
}

CBitmap::CBitmap() = default;
CBitmap::~CBitmap() = default;

BOOL CBitmap::LoadBitmap(UINT id) {
    // The program's own resource where the executable carries one (Lumivo.exe does; test
    // programs do not), else the same bytes as registered.
    if (const auto handle =
            static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                              IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION))) {
        auto data = std::make_unique<BitmapData>();
        data->bitmap = handle;
        m_data = std::move(data);
        return TRUE;
    }
    const BinaryResource* resource = FindBinaryResource(platform::ResourceKind::Bitmap, id);
    if (resource == nullptr || resource->size < sizeof(BITMAPINFOHEADER))
        return FALSE;
    // A packed DIB: the header, the colour table, then the bits.
    const unsigned char* dib = resource->bytes;
    const std::uint32_t headerSize = Le32(dib);
    const unsigned bitCount = Le16(dib + 14);
    std::uint32_t colours = Le32(dib + 32);
    // A count of 0 stands for the full table at 8 bits or fewer: 4 bits per pixel means 16
    // colours.
    if (colours == 0 && bitCount <= 8)
        colours = 1u << bitCount;
    // Table entries take 4 bytes each: a 40-byte header with 16 colours puts the bits at 40 + 64 =
    // 104.
    const std::size_t offset = headerSize + std::size_t{colours} * 4;
    if (headerSize < sizeof(BITMAPINFOHEADER) || offset >= resource->size)
        return FALSE;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib);
    const HDC screen = ::GetDC(nullptr);
    // This gives a bitmap in the screen's format, not a DIB section as the branch above does, so
    // GetBitmap reports no pointer to its bits.
    const HBITMAP bitmap =
        ::CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, dib + offset, info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    if (bitmap == nullptr)
        return FALSE;
    auto data = std::make_unique<BitmapData>();
    data->bitmap = bitmap;
    m_data = std::move(data);
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* description) const {
    if (!m_data || description == nullptr)
        return 0;
    return ::GetObjectW(m_data->bitmap, sizeof(BITMAP), description);
}

// However large the buffer, only a BITMAP is written; a smaller one is refused before anything is
// touched.
int CBitmap::GetObject(int size, void* description) const {
    if (size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    return GetBitmap(static_cast<BITMAP*>(description));
}

// Callers share one cached handle per id, so they must not destroy it.
HICON LoadIcon(UINT id) {
    static std::map<UINT, HICON> icons;
    if (auto it = icons.find(id); it != icons.end())
        return it->second;
    const int standard = ::GetSystemMetrics(SM_CXICON);
    // From the executable's icon group where it has one, else from the registered icon file.
    if (const auto icon = static_cast<HICON>(
            ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, standard,
                         ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR | LR_SHARED))) {
        icons[id] = icon;
        return icon;
    }
    const BinaryResource* resource = FindBinaryResource(platform::ResourceKind::Icon, id);
    // An icon file: reserved 0, type 1, a count, then 16-byte entries.
    if (resource == nullptr || resource->size < 6 || Le16(resource->bytes) != 0 ||
        Le16(resource->bytes + 2) != 1)
        return nullptr;
    const unsigned count = Le16(resource->bytes + 4);
    // The whole entry table must be present before the loop reads it: three images need 6 + 48 =
    // 54 bytes.
    if (resource->size < 6 + std::size_t{count} * 16)
        return nullptr;
    // The image nearest the standard size, the one with the most colours among equals.
    int best = -1;
    int bestDistance = 0;
    unsigned bestBits = 0;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char* entry = resource->bytes + 6 + i * 16;
        // The width is a single byte, so 256 is stored as 0.
        const int size = entry[0] == 0 ? 256 : entry[0];
        const unsigned bits = Le16(entry + 6);
        const int distance = std::abs(size - standard);
        // With a standard of 32, widths 16 and 48 are both 16 away and the one with more bits
        // wins; if those are equal too, the earlier entry stays.
        if (best < 0 || distance < bestDistance || (distance == bestDistance && bits > bestBits)) {
            best = static_cast<int>(i);
            bestDistance = distance;
            bestBits = bits;
        }
    }
    HICON icon = nullptr;
    if (best >= 0) {
        const unsigned char* entry = resource->bytes + 6 + best * 16;
        const std::uint32_t length = Le32(entry + 8);
        const std::uint32_t offset = Le32(entry + 12);
        // Testing offset first keeps the subtraction from going below zero, and subtracting avoids
        // a sum of offset and length that could wrap at 32 bits.
        if (offset < resource->size && length <= resource->size - offset)
            icon = ::CreateIconFromResourceEx(const_cast<unsigned char*>(resource->bytes + offset),
                                              length, TRUE, 0x00030000, standard,
                                              ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR);
    }
    // A null from a failed decode is kept too and is not tried again, unlike the early returns
    // above, which leave the id uncached.
    icons[id] = icon;
    return icon;
}

CDC::CDC() : m_impl(std::make_unique<Impl>()) {}

CDC::~CDC() {
    DeleteDC();
}

// Any memory context already held is released first, so the object can be reused. A null dc asks
// for one compatible with the screen.
BOOL CDC::CreateCompatibleDC(CDC* dc) {
    DeleteDC();
    m_impl->hdc = ::CreateCompatibleDC(dc ? dc->GetImpl()->hdc : nullptr);
    m_impl->memory = m_impl->hdc != nullptr;
    return m_impl->memory;
}

// Null, or a bitmap with no data, puts the context's original bitmap back. The pointer kept is
// borrowed: the bitmap should be deselected before it is destroyed, since GDI does not delete one
// that is still selected.
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    CBitmap* previous = m_impl->selected;
    if (m_impl->hdc == nullptr)
        return previous;
    const HGDIOBJ handle = bitmap && bitmap->GetData() ? bitmap->GetData()->bitmap : nullptr;
    if (handle != nullptr) {
        const HGDIOBJ old = ::SelectObject(m_impl->hdc, handle);
        // Only the first selection returns the context's own bitmap; later ones return the
        // program's previous bitmap, which must not overwrite it.
        if (m_impl->original == nullptr)
            m_impl->original = old;
    } else if (m_impl->original != nullptr) {
        ::SelectObject(m_impl->hdc, m_impl->original);
        m_impl->original = nullptr;
    }
    m_impl->selected = bitmap;
    return previous;
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw,
                     int sh, DWORD rop) {
    if (m_impl->hdc == nullptr || source == nullptr || source->GetImpl()->hdc == nullptr)
        return FALSE;
    // In the context's own stretch mode: a context lent by an erase goes back as it came.
    return ::StretchBlt(m_impl->hdc, x, y, width, height, source->GetImpl()->hdc, sx, sy, sw, sh,
                        rop);
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
    return m_impl->hdc != nullptr && icon != nullptr && ::DrawIcon(m_impl->hdc, x, y, icon);
}

// Acts only on a context made by CreateCompatibleDC; a lent or paint context is left alone and
// gives FALSE. Resetting the record makes a second call, such as the destructor's, do nothing.
BOOL CDC::DeleteDC() {
    if (!m_impl->memory)
        return FALSE;
    // Frees the program's bitmap from the context, so that its own object can delete it.
    if (m_impl->original != nullptr)
        ::SelectObject(m_impl->hdc, m_impl->original);
    ::DeleteDC(m_impl->hdc);
    *m_impl = Impl{};
    return TRUE;
}

CPaintDC::CPaintDC(CWnd* wnd) {
    if (wnd == nullptr || wnd->m_hWnd == nullptr)
        return;
    // Kept for the destructor, which must match this BeginPaint with an EndPaint. Without a window
    // both are skipped and the drawing calls return FALSE.
    m_impl->paintWindow = wnd->m_hWnd;
    m_impl->hdc = ::BeginPaint(wnd->m_hWnd, &m_impl->paint);
}

CPaintDC::~CPaintDC() {
    if (m_impl->paintWindow != nullptr)
        ::EndPaint(m_impl->paintWindow, &m_impl->paint);
}

// The system menu goes first: if it refuses the item, nothing is recorded and the two lists stay
// in step. With no handle the item is only recorded.
BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const CString& text) {
    const std::wstring units = platform::win32::Wide(text);
    if (m_handle != nullptr && !::AppendMenuW(static_cast<HMENU>(m_handle), flags, id,
                                              (flags & MF_SEPARATOR) ? nullptr : units.c_str()))
        return FALSE;
    m_items.push_back(Item{flags, id, text});
    return TRUE;
}

UINT CMenu::EnableMenuItem(UINT id, UINT enable) {
    if (m_handle != nullptr)
        ::EnableMenuItem(static_cast<HMENU>(m_handle), id, MF_BYCOMMAND | enable);
    // The result comes from the object's own record, so it is the same kind of answer with or
    // without a system menu.
    return NoteEnabled(id, enable);
}

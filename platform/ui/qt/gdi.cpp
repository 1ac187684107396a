/*
 * Draws bitmaps and icons and sets up fonts through the toolkit, behind GDI-style classes. A
 * bitmap resource is decoded when it is loaded, while an icon resource is only checked and cached,
 * its images being decoded on first use. To reach a window, a bitmap is selected into a memory
 * context, which then serves as the source of StretchBlt on a context that holds a painter.
 * Contexts borrow the painters and bitmaps given to them, so these have to outlive their use.
 */
#include "platform/ui/gdi.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <map>

#include "platform/ui/backend.h"
#include "platform/ui/qt/gdi_impl.h"
#include "platform/ui/qt/icon.h"
#include "platform/ui/qt/plain_text.h"
#include "platform/ui/qt/window.h"

using platform::BinaryResource;
using platform::FindBinaryResource;

namespace {
int ScreenDpiY() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(screen->logicalDotsPerInchY() + 0.5) : 96;
}
}  // namespace

namespace platform {
std::unique_ptr<CDC> MakePainterDC(QPainter* painter) {
    auto dc = std::make_unique<CDC>();
    dc->GetImpl()->painter = painter;
    return dc;
}
}  // namespace platform

CFont::CFont() = default;
CFont::~CFont() = default;

// The size is in tenths of a point: 80 at 96 dpi gives 80 * 96 / 720 = 10.67, hence 11 pixels.
BOOL CFont::CreatePointFont(int pointSize, const CString& faceName, CDC*) {
    auto data = std::make_unique<FontData>();
    data->font = QFont(platform::ToQString(faceName));
    // The character height, as a negative logical height asks for it.
    data->pixelHeight = std::max(1, MulDiv(pointSize, ScreenDpiY(), 720));
    data->font.setPixelSize(data->pixelHeight);
    m_data = std::move(data);
    return TRUE;
}

CBitmap::CBitmap() = default;
CBitmap::~CBitmap() = default;

BOOL CBitmap::LoadBitmap(UINT id) {
    const BinaryResource* resource = FindBinaryResource(platform::ResourceKind::Bitmap, id);
    // The header fields read below lie within the first 40 bytes, so a shorter resource is refused
    // before they are touched.
    if (resource == nullptr || resource->size < 40)
        return FALSE;
    // A packed DIB: put the file header in front so the toolkit's reader takes it.
    const auto* dib = resource->bytes;
    const auto le32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(dib[at] | dib[at + 1] << 8 | dib[at + 2] << 16 |
                                          static_cast<std::uint32_t>(dib[at + 3]) << 24);
    };
    const std::uint32_t headerSize = le32(0);
    const std::uint32_t bitCount = dib[14] | dib[15] << 8;
    std::uint32_t colours = le32(32);
    if (colours == 0 && bitCount <= 8)
        colours = 1u << bitCount;
    // The pixels follow the file header, the DIB's own header and four bytes per palette entry.
    // With a 40-byte header, 8 bits per pixel and a colour count of zero, that is 14 + 40 + 256 *
    // 4 = 1078.
    const std::uint32_t offset = 14 + headerSize + colours * 4;
    const std::uint32_t fileSize = 14 + static_cast<std::uint32_t>(resource->size);
    QByteArray file;
    file.append("BM", 2);
    // After the two letters come the size, a reserved zero and the offset, low byte first, which
    // completes the 14 bytes.
    for (std::uint32_t v : {fileSize, 0u, offset})
        for (int i = 0; i < 4; ++i)
            file.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    file.append(reinterpret_cast<const char*>(dib), static_cast<qsizetype>(resource->size));
    QImage image;
    if (!image.loadFromData(file, "BMP"))
        return FALSE;
    auto data = std::make_unique<BitmapData>();
    // One format whatever the resource's depth, which is why GetBitmap can report a fixed 32 bits
    // per pixel.
    data->image = image.convertToFormat(QImage::Format_RGB32);
    m_data = std::move(data);
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* description) const {
    if (!m_data || description == nullptr)
        return 0;
    *description = BITMAP{};
    description->bmWidth = m_data->image.width();
    description->bmHeight = m_data->image.height();
    description->bmPlanes = 1;
    description->bmBitsPixel = 32;
    description->bmWidthBytes = static_cast<int>(m_data->image.bytesPerLine());
    return static_cast<int>(sizeof(BITMAP));
}

int CBitmap::GetObject(int size, void* description) const {
    if (size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    return GetBitmap(static_cast<BITMAP*>(description));
}

HICON LoadIcon(UINT id) {
    // Handles point to heap objects the map owns, so they stay valid as more icons are added. A
    // failed load is not stored and is tried afresh next time.
    static std::map<UINT, std::unique_ptr<IconData>> icons;
    if (auto it = icons.find(id); it != icons.end())
        return it->second.get();
    const BinaryResource* resource = FindBinaryResource(platform::ResourceKind::Icon, id);
    // An icon file: reserved 0, type 1, at least one image.
    const auto le16 = [&](std::size_t at) {
        return resource->bytes[at] | resource->bytes[at + 1] << 8;
    };
    // The order matters: le16 reads through the resource pointer, so null and size are tested
    // first.
    if (resource == nullptr || resource->size < 6 || le16(0) != 0 || le16(2) != 1 || le16(4) == 0)
        return nullptr;
    auto icon = std::make_unique<IconData>();
    icon->bytes = resource->bytes;
    icon->size = resource->size;
    return icons.emplace(id, std::move(icon)).first->second.get();
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXICON:
        case SM_CYICON:
            return 32;
        default:
            return 0;
    }
}

CDC::CDC() : m_impl(std::make_unique<Impl>()) {}
CDC::~CDC() = default;

BOOL CDC::CreateCompatibleDC(CDC*) {
    m_impl->memory = true;
    return TRUE;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    CBitmap* previous = m_impl->selected;
    m_impl->selected = bitmap;
    return previous;
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw,
                     int sh, DWORD rop) {
    if (rop != SRCCOPY || source == nullptr || m_impl->painter == nullptr)
        return FALSE;
    const CBitmap* bitmap = source->m_impl->selected;
    if (!source->m_impl->memory || bitmap == nullptr || !bitmap->IsLoaded())
        return FALSE;
    m_impl->painter->save();
    // Without smoothing, scaled pixels keep their source colours instead of blending; save and
    // restore keep this setting from affecting later drawing with the same painter.
    m_impl->painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_impl->painter->drawImage(QRect(x, y, width, height), bitmap->GetData()->image,
                               QRect(sx, sy, sw, sh));
    m_impl->painter->restore();
    return TRUE;
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
    if (icon == nullptr || m_impl->painter == nullptr)
        return FALSE;
    m_impl->painter->drawImage(QPoint(x, y), platform::DecodedIcon(icon).standard);
    return TRUE;
}

BOOL CDC::DeleteDC() {
    // A fresh Impl drops the painter, the selection and the memory flag together; the selected
    // bitmap itself is not deleted.
    m_impl = std::make_unique<Impl>();
    return TRUE;
}

CPaintDC::CPaintDC(CWnd* wnd) {
    // Without a window the painter stays null, and StretchBlt and DrawIcon then return FALSE.
    if (wnd != nullptr && wnd->m_hWnd != nullptr)
        m_impl->painter = wnd->m_hWnd->painter;
}

CPaintDC::~CPaintDC() = default;

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const CString& text) {
    m_items.push_back(Item{flags, id, text});
    return TRUE;
}

UINT CMenu::EnableMenuItem(UINT id, UINT enable) {
    return NoteEnabled(id, enable);
}

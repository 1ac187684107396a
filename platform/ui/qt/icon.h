#pragma once
// Icons on the toolkit: an icon resource is decoded on first use, so loading it costs
// nothing at start-up. Private to the layer.
#include <QtGui/QImage>

#include <cstddef>
#include <vector>

class QIcon;

// What an HICON refers to.
struct IconData {
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
    bool decoded = false;
    std::vector<QImage> images;
    QImage standard;  // at the system's standard large size
};

namespace platform {
// The icon's images, decoding them the first time.
const IconData& DecodedIcon(IconData* icon);
// Every image of the icon, for a window's title bar and task button; empty for none.
QIcon IconToQIcon(IconData* icon);
}  // namespace platform

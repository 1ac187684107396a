/*
 * Decodes an icon resource once, on first need, and keeps the result in its IconData: the images
 * that could be read, for a window's icon, and one at the standard size for drawing. Both uses go
 * through DecodedIcon, so whichever comes first pays for the decoding.
 */
#include "platform/ui/qt/icon.h"

#include <QtCore/QBuffer>
#include <QtGui/QIcon>
#include <QtGui/QImageReader>
#include <QtGui/QPixmap>

#include "platform/ui/gdi.h"

namespace platform {

const IconData& DecodedIcon(IconData* icon) {
    if (icon->decoded)
        return *icon;
    // Set before the work, so an icon that fails to decode is not tried again and stays without
    // images.
    icon->decoded = true;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(icon->bytes),
                                               static_cast<qsizetype>(icon->size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    const int standard = GetSystemMetrics(SM_CXICON);
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i))
            break;
        QImage image = reader.read();
        if (image.isNull())
            continue;
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The richest image at the standard size is the one drawn.
        if (image.width() == standard &&
            (icon->standard.isNull() || image.depth() >= icon->standard.depth()))
            icon->standard = image;
        icon->images.push_back(image);
    }
    // With no image 32 pixels wide, the first one read is scaled to 32 by 32; with no images at
    // all, standard stays null.
    if (icon->standard.isNull() && !icon->images.empty())
        icon->standard = icon->images.front().scaled(standard, standard);
    return *icon;
}

QIcon IconToQIcon(IconData* icon) {
    QIcon result;
    if (icon != nullptr)
        for (const QImage& image : DecodedIcon(icon).images)
            result.addPixmap(QPixmap::fromImage(image));
    return result;
}
}  // namespace platform

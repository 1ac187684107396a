#pragma once
// What the drawing objects hold on the toolkit. Private to the layer.
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <memory>

#include "platform/ui/gdi.h"

struct FontData {
    QFont font;
    int pixelHeight = 0;
};

struct BitmapData {
    QImage image;
};

struct CDC::Impl {
    QPainter* painter = nullptr;  // the target: a window's surface, or the memory context's
    std::unique_ptr<QPainter> ownPainter;
    bool memory = false;
    CBitmap* selected = nullptr;
};

namespace platform {
// A context that draws with an existing painter (the erase of a window).
std::unique_ptr<CDC> MakePainterDC(QPainter* painter);
}  // namespace platform

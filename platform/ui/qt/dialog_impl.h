#pragma once
// What the dialog's files share. Private to the layer.
#include <QtCore/QRect>
#include <QtGui/QFont>

#include <memory>
#include <span>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/qt/window.h"

namespace platform {
// The template's font: "MS Shell Dlg" is the desktop's default sans-serif.
QFont TemplateFont(const DialogTemplate& t);
// A rectangle in dialog units to pixels.
QRect ToPixels(const BaseUnits& units, int x, int y, int cx, int cy);
// Gives every edit without a name of its own the name of its label, and ties the dialog's
// other texts to the dialog as its description; children are in template order.
void LabelEdits(std::span<const DialogControlTemplate> controls,
                const std::vector<std::unique_ptr<WindowData>>& children);
}  // namespace platform

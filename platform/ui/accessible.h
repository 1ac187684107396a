#pragma once
// What assistive technology is told of the layer's windows beyond the toolkit's defaults.
// Private to the layer.
#include <QtWidgets/QWidget>

#include "platform/ui/window_impl.h"

namespace platform {

// Makes the layer's own kinds of window known to assistive technology; before the first
// window, once is enough.
void InstallAccessibleFactory();

// Forgets what assistive technology was told the widget is, so that the next question
// finds out again (after it became an up-down control's buddy, say).
void RebuildAccessible(QWidget& widget);

// A label that names a control (the property is set on the label): not part of the
// dialog's own description.
inline constexpr char kLabelsControl[] = "platform.labelsControl";

}  // namespace platform

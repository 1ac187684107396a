#pragma once
// What assistive technology is told of the layer's windows beyond the toolkit's defaults.
// Private to the layer.
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <functional>

namespace platform {

// Makes the layer's own kinds of window known to assistive technology; before the first
// window, once is enough.
void InstallAccessibleFactory();

// Forgets what assistive technology was told the widget is, so that the next question
// finds out again (after it became an up-down control's buddy, say).
void RebuildAccessible(QWidget& widget);

// Runs change with nothing of what it does to object sent to assistive technology.
void WithoutAccessibleEvents(const QObject& object, const std::function<void()>& change);

// Tells assistive technology that a number field now holds value.
void NotifyValueChanged(QWidget& field, int value);

// Has assistive technology announce text on behalf of the dialog window, without the focus
// moving.
void Announce(QWidget& dialog, const QString& text);

}  // namespace platform

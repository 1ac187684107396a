#pragma once
// The layer's own kinds of object for assistive technology, one file for each family of
// controls: the dialog, the up-down control's number field, the list view, the
// announcement. Private to the layer; accessible.cpp asks each in turn.
#include <optional>

class QAccessibleEvent;
class QAccessibleInterface;
class QObject;

namespace platform {

// Each returns a new object for assistive technology when object is of its kind, else null.
QAccessibleInterface* DialogAccessibleFor(QObject* object);
QAccessibleInterface* NumberFieldAccessibleFor(QObject* object);
QAccessibleInterface* ListViewAccessibleFor(QObject* object);
QAccessibleInterface* AnnouncementAccessibleFor(QObject* object);

// For a list view that takes the focus with a current cell: that cell's child index, so that
// the focus is told as the cell's; none for any other event.
std::optional<int> FocusedListCell(const QAccessibleEvent& event);

}  // namespace platform

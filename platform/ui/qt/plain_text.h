#pragma once
// The layer's strings on the toolkit, and outside text (file names, roster fields) on its
// widgets: always the characters it is, never markup, and never so long that laying it out
// stalls the window. Private to the layer.
#include <QtCore/QString>

#include <cstddef>

#include "platform/core/cstring.h"
#include "platform/ui/shown_text.h"

namespace platform {
QString ToQString(const CString& text);
CString FromQString(const QString& text);

// The text's first maxUnits units (an ellipsis marks a cut) on one line: breaks and control
// characters show as spaces.
QString ShownLine(const CString& text, std::size_t maxUnits);
// A tip that shows the text as it is, never as markup.
QString PlainToolTip(const CString& text);
// A window title that shows the text as it is (no placeholder).
QString PlainTitle(const CString& text);
}  // namespace platform

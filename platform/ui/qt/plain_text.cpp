// Outside text (file names, roster fields) on the toolkit's widgets: always the characters
// it is, never markup, and never so long that laying it out stalls the window.
#include <algorithm>

#include "platform/ui/qt/window_impl.h"

namespace platform {

QString ShownLine(const CString& text, std::size_t maxUnits) {
    std::u16string_view view = text.View();
    bool cut = false;
    if (view.size() > maxUnits) {
        std::size_t end = maxUnits;
        // Never half a surrogate pair.
        if (end > 0 && view[end - 1] >= 0xD800 && view[end - 1] <= 0xDBFF)
            --end;
        view = view.substr(0, end);
        cut = true;
    }
    QString shown = QString::fromUtf16(view.data(), static_cast<qsizetype>(view.size()));
    // One line, as a single-line edit shows it: line and paragraph breaks and control
    // characters other than the tab stand as spaces.
    for (QChar& c : shown) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || u == 0x7F || u == QChar::LineSeparator ||
            u == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    if (cut)
        shown += QChar(0x2026);
    return shown;
}

QString PlainToolTip(const CString& text) {
    // The toolkit's tips guess markup from the text itself; escaped and wrapped as markup
    // of our own, the text shows as it is. Broken into lines of a fixed length, a long
    // text without spaces stays as narrow as one with them.
    constexpr qsizetype kLineUnits = 100;
    const QString shown = ShownLine(text, kToolTipUnits);
    QString tip = QStringLiteral("<p style='white-space:pre'>");
    for (qsizetype at = 0; at < shown.size();) {
        qsizetype length = std::min(kLineUnits, shown.size() - at);
        if (at + length < shown.size() && shown[at + length - 1].isHighSurrogate())
            --length;
        if (at > 0)
            tip += QStringLiteral("<br>");
        tip += shown.mid(at, length).toHtmlEscaped();
        at += length;
    }
    return tip + QStringLiteral("</p>");
}

QString PlainTitle(const CString& text) {
    // "[*]" in a window title is the toolkit's placeholder for the modified mark; doubled,
    // it stands for itself.
    QString title = ToQString(text);
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return title;
}

}  // namespace platform

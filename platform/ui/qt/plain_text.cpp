#include "platform/ui/qt/plain_text.h"

#include <algorithm>
#include <string_view>

namespace platform {

QString ToQString(const CString& text) {
    return QString::fromUtf16(text.GetString(), text.GetLength());
}

CString FromQString(const QString& text) {
    return CString(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                       static_cast<std::size_t>(text.size())));
}

QString ShownLine(const CString& text, std::size_t maxUnits) {
    const std::u16string shown = platform::ShownLine(text.View(), maxUnits);
    return QString::fromUtf16(shown.data(), static_cast<qsizetype>(shown.size()));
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

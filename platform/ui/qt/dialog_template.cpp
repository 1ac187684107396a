// Dialog templates' font and their dialog units.
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetrics>

#include <map>
#include <string_view>

#include "platform/ui/qt/dialog_impl.h"
#include "platform/ui/qt/plain_text.h"

namespace platform {
QFont TemplateFont(const DialogTemplate& t) {
    const std::u16string_view face = t.fontFace ? t.fontFace : u"MS Shell Dlg";
    QFont font;
    if (face == u"MS Shell Dlg" || face == u"MS Shell Dlg 2")
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    else
        font = QFont(ToQString(CString(face)));
    // Applies to both branches, so the desktop's font takes the template's size too; zero or less
    // becomes 8 points.
    font.setPointSize(t.pointSize > 0 ? t.pointSize : 8);
    if (t.weight >= 700)
        font.setBold(true);
    font.setItalic(t.italic);
    return font;
}

QRect ToPixels(const BaseUnits& units, int x, int y, int cx, int cy) {
    // With a base of 7 by 16 pixels, x = 10 gives 10 * 7 / 4 = 17.5, which MulDiv rounds to 18.
    return QRect(MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(cx, units.cx, 4),
                 MulDiv(cy, units.cy, 8));
}

BaseUnits DialogBaseUnits(const DialogTemplate& dialogTemplate) {
    const QFontMetrics metrics(TemplateFont(dialogTemplate));
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average width of the 52 letters, rounded to nearest: a width of 390 gives 15, then 16 /
    // 2 = 8 for an average of 7.5.
    return BaseUnits{(width / 26 + 1) / 2, metrics.height()};
}

}  // namespace platform

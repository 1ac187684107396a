#include "platform/ui/qt/static.h"

#include "platform/ui/gdi.h"
#include "platform/ui/qt/edit.h"
#include "platform/ui/qt/icon.h"
#include "platform/ui/qt/plain_text.h"
#include "platform/ui/qt/window.h"

namespace platform {

StaticAdapter::StaticAdapter(const WindowData& window, const QString& text, QWidget* parent,
                             UINT iconId)
    : m_label(new QLabel(parent)) {
    // A static fills its whole rectangle with the dialog face before it draws its text or
    // icon: the default colours of a static, since no dialog here answers the control's
    // colour request. Over a background of the dialog's own it shows as a face-coloured box.
    m_label->setBackgroundRole(QPalette::Window);
    m_label->setAutoFillBackground(true);
    if ((window.style & 0x1F) == SS_ICON) {
        if (HICON icon = LoadIcon(iconId))
            m_label->setPixmap(QPixmap::fromImage(DecodedIcon(icon).standard));
        return;
    }
    // Outside text is never interpreted.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(text);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void StaticAdapter::SetText(const CString& text) {
    m_label->setText(ToQString(text));
}

CString StaticAdapter::Text() const {
    return FromQString(m_label->text());
}

void StaticAdapter::Label(EditAdapter& edit, bool mnemonic) {
    m_labelsControl = true;
    if (mnemonic)
        m_label->setBuddy(&edit.Edit());
    else
        edit.Edit().setAccessibleName(m_label->text());
}

void StaticAdapter::DescribeDialog() {
    // A buddy would make a mnemonic of an ampersand: such a text stays loose.
    if (!m_label->text().contains(QLatin1Char('&')))
        m_label->setBuddy(m_label->parentWidget());
}

QString StaticAdapter::DialogText() const {
    return m_label->isHidden() || m_labelsControl ? QString() : m_label->text();
}

}  // namespace platform

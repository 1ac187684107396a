// Announcements: texts that assistive technology speaks at once, on behalf of a dialog,
// without the focus moving.
#include <QtCore/QCoreApplication>
#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QWidget>

#include "platform/ui/qt/accessible.h"
#include "platform/ui/qt/accessible_kinds.h"

namespace platform {
namespace {

// An announcement: shown, it is spoken; it takes no room, no input and never the focus.
class Announcement : public QWidget {
  public:
    explicit Announcement(QWidget* dialog) : QWidget(dialog) {
        setObjectName(QStringLiteral("platform.announcement"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
        // Queried while the base was being built, it was told to be a plain widget.
        RebuildAccessible(*this);
    }
};

// An announcement speaks for the program, not as a part of its dialog: a reader that met
// it inside a dialog would name the dialog before every announcement.
class AnnouncementAccessible : public QAccessibleWidget {
  public:
    explicit AnnouncementAccessible(QWidget* announcement)
        : QAccessibleWidget(announcement, QAccessible::Notification) {}
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    }
};

}  // namespace

QAccessibleInterface* AnnouncementAccessibleFor(QObject* object) {
    auto* announcement = dynamic_cast<Announcement*>(object);
    return announcement ? new AnnouncementAccessible(announcement) : nullptr;
}

void Announce(QWidget& dialog, const QString& text) {
    // By name: the class has no meta-object of its own to be found by.
    auto* announcement = dynamic_cast<Announcement*>(dialog.findChild<QWidget*>(
        QStringLiteral("platform.announcement"), Qt::FindDirectChildrenOnly));
    if (announcement == nullptr)
        announcement = new Announcement(&dialog);  // the dialog owns it
    // Shown anew each time, so that a repeated text is spoken again.
    announcement->hide();
    announcement->setAccessibleName(text);
    announcement->show();
}

}  // namespace platform

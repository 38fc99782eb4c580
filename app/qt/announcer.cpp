/*
 * A zero-sized child widget is registered with Qt's accessibility as a notification; hiding,
 * renaming and showing it again turns each message into a new show event.
 */
#include "announcer.hpp"

#include <QAccessibleWidget>

namespace {

QAccessibleInterface* AnnouncerAccessible(const QString&, QObject* object) {
    if (auto* announcer = dynamic_cast<TAnnouncer*>(object)) {
        return new QAccessibleWidget(announcer, QAccessible::Notification);
    }
    return nullptr;
}

}  // namespace

TAnnouncer::TAnnouncer(QWidget* parent) : QWidget(parent) {
    // A local static runs its initialiser once, so further announcers do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(AnnouncerAccessible);
        return true;
    }();
    static_cast<void>(installed);
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TAnnouncer::Announce(const QString& message) {
    // Screen readers speak a notification as it shows.
    hide();
    setAccessibleName(message);
    show();
}

#pragma once

#include <QString>
#include <QWidget>

// Tells screen readers of a change they would not otherwise speak: a notification, to
// assistive technology, that shows for each message. It takes no room and never the
// focus, so the window looks and works as before.
class TAnnouncer final : public QWidget {
  public:
    explicit TAnnouncer(QWidget* parent);

    // Spoken once, even when it is the message spoken last.
    void Announce(const QString& message);
};

#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <array>

#include "carpet/named_carpet.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/screen_picture.hpp"

// The carpet on screen as the desktop background: the picture for the window's screen
// saved in the application's data folder ($XDG_DATA_HOME/carpet), then handed to the
// desktop by the first way it offers: the XDG desktop portal's Wallpaper, GNOME's
// org.gnome.desktop.background, or none, which a box says with where the picture is.
class DesktopBackground final : public QObject {
    Q_OBJECT

  public:
    explicit DesktopBackground(QWidget* window);

    // Where the pictures go.
    static QString PictureFolder();
    // The screen's size in its own pixels, as a background covers it.
    static QSize ScreenPixels(const QWidget* window);

    // The picture for the window's screen in the colours given (the outline's, then the
    // fill's). A portal answers later: what goes wrong then is said in a box too.
    void Set(const carpet::NamedCarpet& shown);

  private slots:
    // The portal's answer to the request: 0 set, 1 cancelled by the user, else refused.
    void PortalResponse(uint response, const QVariantMap& results);

  private:
    // False when no portal with Wallpaper answers on the session bus; else the request
    // was sent (or its sending failed, which is said).
    bool SetThroughPortal(const QString& path);
    void Refused(const QString& reason);

    QWidget* const window_;
    QString request_path_;  // the portal's request awaited, empty for none
};

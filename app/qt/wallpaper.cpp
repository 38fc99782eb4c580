/*
 * Turns the carpet shown into an image file as large as the window's screen and has the desktop
 * take that file as its background. Set runs the steps in order: measure, make the picture, save
 * it, try the portal, and go on to GSettings only if SetThroughPortal returns false. The portal's
 * side ends later: an error to the call itself reaches a watcher, while the outcome of the request
 * reaches PortalResponse as a D-Bus signal. request_path_ names the one request whose signal is
 * listened to.
 */
#include "wallpaper.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>
#include <cerrno>
#include <cstring>
#include <string>

#include "carpet/texts.hpp"
#include "export/screen_picture_job.hpp"
#include "form1_layout.hpp"
#include "modal_run.hpp"
#include "picture_files.hpp"
#include "shown_text.hpp"
#include "wallpaper_gsettings.hpp"

namespace {

using carpet::texts::Text;

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kWallpaperInterface = QStringLiteral("org.freedesktop.portal.Wallpaper");
// A portal call that needs time makes an object with this interface, whose Response signal brings
// the result.
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
// A portal that is not running is started by the bus: that may take a moment.
constexpr int kPortalAnswerMs = 5000;

// The picture whole or not at all: a temporary file beside it, renamed into place.
bool SavePicture(const carpet::ScreenPicture& picture, const QString& path, QString* err) {
    QSaveFile file(path);
    // Without Qt's buffer each write goes to the system at once, so a full disk can show at the
    // write that meets it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *err = file.errorString();
        return false;
    }
    std::string reason;
    const carpet::ByteSink sink = [&file](std::string_view bytes, std::string* why) {
        return picture_files::WriteAll(file, bytes, why);
    };
    if (!carpet::exporting::WriteScreenPicture(picture, form1::kProgramName, {}, sink, &reason)) {
        *err = QString::fromStdString(reason);
        file.cancelWriting();
        return false;
    }
    // Until this succeeds path keeps its former content, so a failed save does not spoil an
    // earlier picture of that name.
    if (!file.commit()) {
        *err = file.errorString();
        return false;
    }
    return true;
}

// Whether a portal on the session bus offers Wallpaper: asked for its version.
bool PortalOffersWallpaper(QDBusConnection& bus) {
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage ask = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    ask << kWallpaperInterface << QStringLiteral("version");
    // Any reply counts, whatever version it holds; an error, which is also what a timeout gives,
    // means no. The call blocks the window's thread while it waits.
    return bus.call(ask, QDBus::Block, kPortalAnswerMs).type() == QDBusMessage::ReplyMessage;
}

// The window as the portal names a parent: "x11:XID" on X11, none elsewhere.
QString ParentWindow(const QWidget* window) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // The id is that of the top-level window, in base 16 without a prefix: 62914567 becomes
        // "x11:3c00007".
        return QStringLiteral("x11:") + QString::number(window->window()->winId(), 16);
    }
    return {};
}

}  // namespace

// Being a child of the window, this object does not outlive it, so window_ needs no check later
// on.
DesktopBackground::DesktopBackground(QWidget* window) : QObject(window), window_(window) {}

QString DesktopBackground::PictureFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QSize DesktopBackground::ScreenPixels(const QWidget* window) {
    const QScreen* screen = window->screen();
    // Qt gives the size in logical pixels: 1280 x 720 at a ratio of 1.5 is 1920 x 1080 on the
    // screen.
    return screen->size() * screen->devicePixelRatio();
}

void DesktopBackground::Set(const carpet::NamedCarpet& shown) {
    const QSize pixels = ScreenPixels(window_);
    carpet::ScreenPicture picture;
    std::string reason;
    if (!carpet::MakeScreenPicture(shown, pixels.width(), pixels.height(), &picture, &reason)) {
        Refused(QString::fromStdString(reason));
        return;
    }
    const QString folder = PictureFolder();
    const QString path =
        QDir(folder).filePath(QString::fromStdString(carpet::ScreenPictureFileName(picture)));
    QString err;
    // The folder comes first because QSaveFile creates none; mkpath also succeeds when it is there
    // already.
    if (!QDir().mkpath(folder) || !SavePicture(picture, path, &err)) {
        RunModal([&] {
            QMessageBox::warning(window_, Tr(Text::kWallpaperFailedTitle),
                                 Tr(Text::kSaveFailedText,
                                    {{"file", path.toStdString()}, {"reason", err.toStdString()}}));
        });
        return;
    }
    // True ends the search even when the request could not be sent: that was already said in a
    // box, and a second way must not override what the user answers to the portal.
    if (SetThroughPortal(path)) {
        return;
    }
    if (wallpaper_gsettings::Offered()) {
        std::string why;
        if (!wallpaper_gsettings::SetPicture(QUrl::fromLocalFile(path).toString().toStdString(),
                                             &why)) {
            Refused(Tr(Text::kWallpaperRefused) + QStringLiteral(" (") +
                    QString::fromStdString(why) + QStringLiteral(")"));
        }
        return;
    }
    RunModal([&] {
        QMessageBox::information(window_, Tr(Text::kWallpaperFailedTitle),
                                 Tr(Text::kWallpaperNoWay, {{"file", path.toStdString()}}));
    });
}

bool DesktopBackground::SetThroughPortal(const QString& path) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!PortalOffersWallpaper(bus)) {
        return false;
    }
    // The request's path is known before the call, so its answer cannot come first.
    const QString token = QStringLiteral("carpet%1").arg(QRandomGenerator::global()->generate());
    // The portal builds a request's path from the caller's bus name without its colon and with
    // dots as underscores, then the token: ":1.42" and "carpet7" give .../request/1_42/carpet7.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    // A former request still unanswered is no longer listened to. Its late signal would otherwise
    // run PortalResponse, which would drop the newer request's path instead.
    if (!request_path_.isEmpty()) {
        bus.disconnect(kPortalService, request_path_, kRequestInterface, QStringLiteral("Response"),
                       this, SLOT(PortalResponse(uint, QVariantMap)));
    }
    request_path_ =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    // The slot is found by this text at run time, so it must match the declaration in the header.
    bus.connect(kPortalService, request_path_, kRequestInterface, QStringLiteral("Response"), this,
                SLOT(PortalResponse(uint, QVariantMap)));

    // SetWallpaperFile takes an open descriptor, not a path. O_CLOEXEC keeps it out of programs
    // started meanwhile.
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Refused(QString::fromLocal8Bit(std::strerror(errno)));
        return true;
    }
    const QDBusUnixFileDescriptor picture(fd);  // a copy of its own
    // The duplicate stays open for as long as picture or the message holds it, so this one can go
    // now.
    close(fd);
    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, kWallpaperInterface, QStringLiteral("SetWallpaperFile"));
    // handle_token must be the token already in request_path_, or the answer would come under
    // another path and go unheard.
    const QVariantMap options{{QStringLiteral("set-on"), QStringLiteral("both")},
                              {QStringLiteral("show-preview"), false},
                              {QStringLiteral("handle_token"), token}};
    call << ParentWindow(window_) << QVariant::fromValue(picture) << options;
    // The reply tells only whether the portal took the request, not whether the background was
    // set, so success needs no action here.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<QDBusObjectPath> reply = *finished;
                // Deleted later, as the watcher is still sending this very signal.
                finished->deleteLater();
                if (reply.isError()) {
                    Refused(reply.error().message());
                }
            });
    return true;
}

void DesktopBackground::PortalResponse(uint response, const QVariantMap&) {
    // A request is answered once, so the subscription and the path are dropped before any box
    // opens.
    QDBusConnection::sessionBus().disconnect(kPortalService, request_path_, kRequestInterface,
                                             QStringLiteral("Response"), this,
                                             SLOT(PortalResponse(uint, QVariantMap)));
    request_path_.clear();
    // 1: the user said no in the portal's own dialog, which needs no box after it.
    if (response != 0 && response != 1) {
        Refused(Tr(Text::kWallpaperRefused));
    }
}

void DesktopBackground::Refused(const QString& reason) {
    RunModal([&] {
        QMessageBox::warning(window_, Tr(Text::kWallpaperFailedTitle),
                             Tr(Text::kWallpaperFailedText, {{"reason", reason.toStdString()}}));
    });
}

#include "x11_clipboard.hpp"

#include <poll.h>
#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

// Declared here rather than through Xlib.h, whose macros clash with Qt's names.
extern "C" char* XDisplayString(Display* display);

namespace {

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The owner's answer to the conversion, within the deadline.
Owned<xcb_selection_notify_event_t> Notified(xcb_connection_t* connection,
                                             const QDeadlineTimer& deadline) {
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
                return Owned<xcb_selection_notify_event_t>(
                    reinterpret_cast<xcb_selection_notify_event_t*>(event), &std::free);
            }
            std::free(event);
        }
        const qint64 left = deadline.remainingTime();
        if (left == 0 || xcb_connection_has_error(connection) != 0) {
            return Owned<xcb_selection_notify_event_t>(nullptr, &std::free);
        }
        pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(left));
    }
}

}  // namespace

std::optional<std::uint64_t> X11ClipboardSize(const QString& format) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->display() == nullptr) {
        return std::nullopt;
    }
    // A connection of its own: Qt's events stay Qt's, and Qt's loop is not needed.
    const Connection connection(xcb_connect(XDisplayString(x11->display()), nullptr));
    if (xcb_connection_has_error(connection.get()) != 0) {
        return std::nullopt;
    }
    xcb_connection_t* const c = connection.get();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // Qt offers text as UTF8_STRING, and other formats under their own names.
    const QByteArray target = format == QLatin1String("text/plain")
                                  ? QByteArrayLiteral("UTF8_STRING")
                                  : format.toLatin1();
    const xcb_atom_t property = Atom(c, "CARPET_CLIPBOARD_SIZE");
    const xcb_atom_t incremental = Atom(c, "INCR");
    xcb_convert_selection(c, window, Atom(c, "CLIPBOARD"), Atom(c, target.constData()), property,
                          XCB_CURRENT_TIME);
    xcb_flush(c);
    const auto notified = Notified(c, QDeadlineTimer(1000));
    if (!notified || notified->property == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    // One 32-bit unit of the value: enough for a transfer in pieces' announced length.
    // Left in place, so that such a transfer never starts; it goes with the window.
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr),
        &std::free);
    if (!reply) {
        return std::nullopt;
    }
    const int length = xcb_get_property_value_length(reply.get());
    if (reply->type == incremental && length >= 4) {
        std::uint32_t announced = 0;
        std::memcpy(&announced, xcb_get_property_value(reply.get()), sizeof announced);
        return announced;
    }
    return static_cast<std::uint64_t>(length) + reply->bytes_after;
}

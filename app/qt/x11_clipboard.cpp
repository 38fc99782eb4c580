#include "x11_clipboard.hpp"

#include <poll.h>
#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <algorithm>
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

// The next event of this response type, within the deadline; others are dropped.
template <typename Event>
Owned<Event> Next(xcb_connection_t* connection, std::uint8_t response_type,
                  const QDeadlineTimer& deadline) {
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == response_type) {
                return Owned<Event>(reinterpret_cast<Event*>(event), &std::free);
            }
            std::free(event);
        }
        const qint64 left = deadline.remainingTime();
        if (left == 0 || xcb_connection_has_error(connection) != 0) {
            return Owned<Event>(nullptr, &std::free);
        }
        pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(left));
    }
}

// The property's type and length, with at most one 32-bit unit of its value.
Owned<xcb_get_property_reply_t> Peek(xcb_connection_t* c, xcb_window_t window,
                                     xcb_atom_t property) {
    return Owned<xcb_get_property_reply_t>(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr),
        &std::free);
}

std::uint64_t LengthOf(const xcb_get_property_reply_t& reply) {
    return static_cast<std::uint64_t>(
               xcb_get_property_value_length(const_cast<xcb_get_property_reply_t*>(&reply))) +
           reply.bytes_after;
}

// A transfer in pieces whose owner announces no length (xclip's): each piece is
// measured where it lies on our window and deleted, which asks for the next, so that
// none of it is read, until the count passes bound. Past bound when the owner has not
// sent the next piece by the deadline.
std::uint64_t CountPieces(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                          std::uint64_t bound, const QDeadlineTimer& deadline) {
    std::uint64_t count = 0;
    while (count <= bound) {
        xcb_delete_property(c, window, property);
        xcb_flush(c);
        Owned<xcb_property_notify_event_t> notified(nullptr, &std::free);
        do {
            notified = Next<xcb_property_notify_event_t>(c, XCB_PROPERTY_NOTIFY, deadline);
        } while (notified &&
                 (notified->atom != property || notified->state != XCB_PROPERTY_NEW_VALUE));
        const auto piece = notified ? Peek(c, window, property)
                                    : Owned<xcb_get_property_reply_t>(nullptr, &std::free);
        if (!piece) {
            return std::max(count, bound + 1);
        }
        if (LengthOf(*piece) == 0) {
            break;  // the last
        }
        count += LengthOf(*piece);
    }
    return count;
}

}  // namespace

std::optional<std::uint64_t> X11ClipboardSize(const QString& format, std::uint64_t bound,
                                              const QDeadlineTimer& deadline) {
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
    // Told of changes of its properties, for a transfer in pieces.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    // Qt offers text as UTF8_STRING, and other formats under their own names.
    const QByteArray target = format == QLatin1String("text/plain")
                                  ? QByteArrayLiteral("UTF8_STRING")
                                  : format.toLatin1();
    const xcb_atom_t property = Atom(c, "CARPET_CLIPBOARD_SIZE");
    const xcb_atom_t incremental = Atom(c, "INCR");
    xcb_convert_selection(c, window, Atom(c, "CLIPBOARD"), Atom(c, target.constData()), property,
                          XCB_CURRENT_TIME);
    xcb_flush(c);
    const auto notified = Next<xcb_selection_notify_event_t>(c, XCB_SELECTION_NOTIFY, deadline);
    if (!notified) {
        return bound + 1;  // no answer in time
    }
    if (notified->property == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    const auto reply = Peek(c, window, property);
    if (!reply) {
        return std::nullopt;
    }
    if (reply->type != incremental) {
        return LengthOf(*reply);
    }
    // A transfer in pieces: the length its owner announces (Qt's), left in place so that
    // the transfer never starts and goes with the window; else its pieces counted.
    std::uint32_t announced = 0;
    if (xcb_get_property_value_length(reply.get()) >= 4) {
        std::memcpy(&announced, xcb_get_property_value(reply.get()), sizeof announced);
    }
    return announced != 0 ? announced : CountPieces(c, window, property, bound, deadline);
}

// Times a window program on an X display as its user sees it: from its start to the
// first frame of its settled window, and from each click on its button to the first
// frame of its settled drawing area. A frame is settled when no grab of its pixels
// changes for a while after it.
//
// Usage: carpet_frame_watch [--client WxH] [--button X,Y] [--area X,Y,W,H] [--clicks N]
//                           -- COMMAND [ARGUMENT...]
// Positions are in the client area, whose size tells where it lies inside a window that
// draws its own frame (as Wine does without a window manager); they default to the main
// window's. Prints "start MS", then
// "click MS" (or "click none", when a click changed nothing) a line each.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "form1_layout.hpp"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// By default the main window's: its client area, Button1's middle and the drawing area.
struct Options {
    int client_width = form1::kForm.width, client_height = form1::kForm.height;
    int button_x = form1::kButton.left + form1::kButton.width / 2;
    int button_y = form1::kButton.top + form1::kButton.height / 2;
    Rect area{form1::kPaintBox.left, form1::kPaintBox.top, form1::kPaintBox.width,
              form1::kPaintBox.height};
    int clicks = 0;
    std::vector<char*> command;
};

constexpr auto kStartCap = std::chrono::seconds(60);
constexpr auto kClickCap = std::chrono::seconds(5);
constexpr auto kQuiet = std::chrono::milliseconds(400);
constexpr auto kBetweenGrabs = std::chrono::microseconds(200);

// The program being timed, ended when timing it fails.
pid_t child = 0;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "carpet_frame_watch: %s\n", what.c_str());
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    std::exit(2);
}

bool ParseInts(const char* text, int* values, int count, char separator) {
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end == text || value < 0 || value > 100000) {
            return false;
        }
        values[i] = static_cast<int>(value);
        if (i + 1 < count) {
            if (*end != separator) {
                return false;
            }
            text = end + 1;
        } else if (*end != '\0') {
            return false;
        }
    }
    return true;
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            Fail("no value for " + name);
        }
        const char* value = argv[++i];
        int v[4] = {};
        bool ok = false;
        if (name == "--client") {
            ok = ParseInts(value, v, 2, 'x');
            options.client_width = v[0];
            options.client_height = v[1];
        } else if (name == "--button") {
            ok = ParseInts(value, v, 2, ',');
            options.button_x = v[0];
            options.button_y = v[1];
        } else if (name == "--area") {
            ok = ParseInts(value, v, 4, ',');
            options.area = {v[0], v[1], v[2], v[3]};
        } else if (name == "--clicks") {
            ok = ParseInts(value, v, 1, ',');
            options.clicks = v[0];
        } else {
            Fail("unknown option " + name);
        }
        if (!ok) {
            Fail("bad value for " + name + ": " + value);
        }
    }
    for (++i; i < argc; ++i) {
        options.command.push_back(argv[i]);
    }
    if (options.command.empty()) {
        Fail("no command after --");
    }
    options.command.push_back(nullptr);
    return options;
}

// CARPET_FRAME_WATCH_TRACE=1: every change seen, on standard error.
const bool trace = std::getenv("CARPET_FRAME_WATCH_TRACE") != nullptr;

// Errors from a window that goes away or is not yet viewable are expected: grabs retry.
bool x_error = false;
int NoteError(Display*, XErrorEvent*) {
    x_error = true;
    return 0;
}

// Grabs of one rectangle of a window through shared memory, each compared with the last.
class Grabber {
  public:
    Grabber(Display* display, Window window, Rect rect)
        : display_(display), window_(window), rect_(rect) {
        const int screen = DefaultScreen(display);
        image_ = XShmCreateImage(display, DefaultVisual(display, screen),
                                 static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap,
                                 nullptr, &segment_, static_cast<unsigned>(rect.width),
                                 static_cast<unsigned>(rect.height));
        if (image_ == nullptr) {
            Fail("no shared-memory image");
        }
        size_ = static_cast<std::size_t>(image_->bytes_per_line) *
                static_cast<std::size_t>(image_->height);
        segment_.shmid = shmget(IPC_PRIVATE, size_, IPC_CREAT | 0600);
        if (segment_.shmid < 0) {
            Fail("no shared memory");
        }
        segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
        segment_.readOnly = False;
        XShmAttach(display, &segment_);
        XSync(display, False);
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        last_.assign(size_, 0);
    }
    ~Grabber() {
        XShmDetach(display_, &segment_);
        XSync(display_, False);
        shmdt(segment_.shmaddr);
        image_->data = nullptr;
        XDestroyImage(image_);
    }
    Grabber(const Grabber&) = delete;
    Grabber& operator=(const Grabber&) = delete;

    // One grab: true when it succeeded and differs from the last one.
    bool GrabChanged() {
        x_error = false;
        XShmGetImage(display_, window_, image_, rect_.x, rect_.y, AllPlanes);
        XSync(display_, False);
        if (x_error) {
            return false;
        }
        if (std::memcmp(last_.data(), image_->data, size_) == 0 && grabbed_) {
            return false;
        }
        std::memcpy(last_.data(), image_->data, size_);
        grabbed_ = true;
        return true;
    }
    // Grabs until the pixels have not changed for kQuiet; the time of the grab that
    // first showed them, or nothing when they never changed before the cap.
    std::optional<Clock::time_point> SettledFrame(Clock::duration cap) {
        const Clock::time_point begin = Clock::now();
        std::optional<Clock::time_point> changed;
        for (;;) {
            const Clock::time_point before = Clock::now();
            if (GrabChanged()) {
                changed = before;
                if (trace) {
                    std::fprintf(stderr, "changed %.3f ms after the grabs began\n",
                                 MsBetween(begin, before));
                }
            }
            const Clock::time_point now = Clock::now();
            if (changed && now - *changed >= kQuiet) {
                return changed;
            }
            if (now - begin >= cap) {
                return changed && now - *changed >= kQuiet ? changed : std::nullopt;
            }
            std::this_thread::sleep_for(kBetweenGrabs);
        }
    }

  private:
    Display* display_;
    Window window_;
    Rect rect_;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    std::size_t size_ = 0;
    std::vector<char> last_;
    bool grabbed_ = false;
};

// The first top-level window mapped at least as large as the client area, which leaves
// out the one-pixel helper windows toolkits map.
Window WaitForWindow(Display* display, const Options& options, Clock::time_point start) {
    const Window root = DefaultRootWindow(display);
    while (Clock::now() - start < kStartCap) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            // Override-redirect windows count: Wine makes its windows so where no window
            // manager runs.
            if (event.type != MapNotify || event.xmap.event != root) {
                continue;
            }
            XWindowAttributes attributes{};
            x_error = false;
            if (XGetWindowAttributes(display, event.xmap.window, &attributes) != 0 && !x_error &&
                attributes.width >= options.client_width &&
                attributes.height >= options.client_height) {
                return event.xmap.window;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    Fail("no window was mapped");
}

void Close(Display* display, Window window) {
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = protocols;
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &message);
    XFlush(display);
    const Clock::time_point asked = Clock::now();
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (Clock::now() - asked > std::chrono::seconds(5)) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        Fail("cannot open the display");
    }
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XShmQueryExtension(display) ||
        !XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        Fail("the display lacks MIT-SHM or XTEST");
    }
    XSetErrorHandler(NoteError);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);

    const Clock::time_point start = Clock::now();
    if (posix_spawnp(&child, options.command[0], nullptr, nullptr, options.command.data(),
                     environ) != 0) {
        child = 0;
        Fail(std::string("cannot start ") + options.command[0]);
    }
    const Window window = WaitForWindow(display, options, start);

    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    // Where the client area lies: a frame drawn inside the window is as wide on the left,
    // right and bottom, and the caption is above.
    const int frame = (attributes.width - options.client_width) / 2;
    const int client_x = frame;
    const int client_y = attributes.height - options.client_height - frame;
    {
        Grabber whole(display, window, {0, 0, attributes.width, attributes.height});
        const auto shown = whole.SettledFrame(kStartCap);
        if (!shown) {
            Fail("the window never settled");
        }
        std::printf("start %.3f\n", MsBetween(start, *shown));
        std::fflush(stdout);
    }

    if (options.clicks > 0) {
        int x = 0, y = 0;
        Window unused = 0;
        XTranslateCoordinates(display, window, root, client_x + options.button_x,
                              client_y + options.button_y, &x, &y, &unused);
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XSync(display, False);
        Grabber area(display, window,
                     {client_x + options.area.x, client_y + options.area.y, options.area.width,
                      options.area.height});
        // The hovered button settles, and the first grab is the picture before the click.
        std::this_thread::sleep_for(kQuiet);
        area.GrabChanged();
        for (int i = 0; i < options.clicks; ++i) {
            const Clock::time_point clicked = Clock::now();
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
            XFlush(display);
            if (const auto shown = area.SettledFrame(kClickCap)) {
                std::printf("click %.3f\n", MsBetween(clicked, *shown));
            } else {
                std::printf("click none\n");
            }
            std::fflush(stdout);
        }
    }
    Close(display, window);
    XCloseDisplay(display);
    return 0;
}

// Starts a program on the current X display and reports, in milliseconds from
// launch, when its first window was mapped and when its first frame was
// painted, then its peak resident memory and the processor time it used (as
// /usr/bin/time -v reports them, from wait4). Processor time varies less than
// wall time on a busy machine.
//
// "Painted" is the last screen damage inside the window before the screen
// has stayed quiet for a while: a first frame may take several flushes, and
// a server-side background fill at map time must not count as the frame.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kQuietMs = 300;
constexpr int kGiveUpMs = 20000;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool Intersects(const XRectangle& area, const XWindowAttributes& window)
{
    return area.x < window.x + window.width && window.x < area.x + area.width &&
           area.y < window.y + window.height && window.y < area.y + area.height;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_frame PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int damageEvent = 0;
    int damageError = 0;
    if (display == nullptr || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "first_frame: needs an X display with the DAMAGE extension\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XDamageCreate(display, root, XDamageReportRawRectangles);
    XSync(display, True);

    const Clock::time_point start = Clock::now();
    const pid_t program = fork();
    if (program == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }

    bool mapped = false;
    XWindowAttributes window{};
    double mappedMs = -1;
    double paintedMs = -1;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (true) {
        if (XPending(display) == 0 &&
            poll(&connection, 1, mapped && paintedMs >= 0 ? kQuietMs : kGiveUpMs) == 0) {
            break;
        }
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !mapped && event.xmap.event == root) {
                mapped = true;
                mappedMs = MsSince(start);
                XGetWindowAttributes(display, event.xmap.window, &window);
            } else if (event.type == damageEvent + XDamageNotify && mapped) {
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                if (Intersects(damage.area, window)) {
                    paintedMs = MsSince(start);
                }
            }
        }
    }

    kill(program, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(program, &status, 0, &usage);
    if (paintedMs < 0) {
        std::fprintf(stderr, "first_frame: no window was painted\n");
        return 1;
    }
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    std::printf("%.1f %.1f %ld %.1f\n", mappedMs, paintedMs, usage.ru_maxrss,
                ms(usage.ru_utime) + ms(usage.ru_stime));
    return 0;
}

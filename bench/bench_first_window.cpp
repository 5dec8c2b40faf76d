// Time to the first window: the real executable against a bare Qt window, both started as whole
// processes in turn in the same run, each timed from its start until the display server maps
// its first top-level window. Needs an X display (run it under xvfb-run).

#include <QApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int rounds = 7;
constexpr double target = 2.0;

//! The bare window: what any Qt Widgets program does to show one window.
int bareWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1180, 760);
    window.show();
    return app.exec();
}

struct Screen
{
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
};

//! Seconds from the start of `argv` until a top-level window of it is mapped; negative on failure.
double timeToMap(Screen& display, const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    // Whatever an earlier round left in the queue is not this round's.
    while (xcb_generic_event_t* stale = xcb_poll_for_event(display.connection))
        std::free(stale);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    double seconds = -1;
    while (true) {
        xcb_generic_event_t* event = xcb_wait_for_event(display.connection);
        if (!event)
            break;
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY
                         && !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
        std::free(event);
        if (mapped) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0)
        return bareWindow(argc, argv);

    Screen display;
    display.connection = xcb_connect(nullptr, nullptr);
    if (!display.connection || xcb_connection_has_error(display.connection)) {
        std::printf("no X display: run it under xvfb-run to measure the time to the first window\n");
        return 0;
    }
    display.root = xcb_setup_roots_iterator(xcb_get_setup(display.connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(display.connection, display.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(display.connection);

    // Both start in one fresh home folder of their own, on this display.
    char home[] = "/tmp/zuvex-first-window-XXXXXX";
    if (!mkdtemp(home))
        return 1;
    const std::string h = home;
    std::system(("mkdir -m 700 -p " + h + "/run").c_str());
    std::vector<std::string> env = {"HOME=" + h,
                                    "XDG_CONFIG_HOME=" + h + "/.config",
                                    "XDG_DATA_HOME=" + h + "/.local/share",
                                    "XDG_CACHE_HOME=" + h + "/.cache",
                                    "XDG_RUNTIME_DIR=" + h + "/run",
                                    "QT_QPA_PLATFORM=xcb",
                                    "PATH=/usr/bin:/bin"};
    if (const char* d = std::getenv("DISPLAY"))
        env.push_back(std::string("DISPLAY=") + d);
    if (const char* x = std::getenv("XAUTHORITY"))
        env.push_back(std::string("XAUTHORITY=") + x);
    // A session bus, when the run has one, as a desktop session would.
    if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        env.push_back(std::string("DBUS_SESSION_BUS_ADDRESS=") + bus);

    const std::vector<std::string> app = {ZUVEX_EXECUTABLE};
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 1;
    const std::vector<std::string> bareArgs = {self, "--bare-window"};

    // One of each first, uncounted: the files they read come into the page cache.
    timeToMap(display, app, env);
    timeToMap(display, bareArgs, env);
    std::vector<double> appTimes, bareTimes, ratios;
    for (int i = 0; i < rounds; ++i) {
        const double a = timeToMap(display, app, env);
        const double b = timeToMap(display, bareArgs, env);
        if (a < 0 || b < 0) {
            std::printf("a round failed to show a window\n");
            return 1;
        }
        appTimes.push_back(a);
        bareTimes.push_back(b);
        ratios.push_back(a / b);
    }
    std::system(("rm -rf " + h).c_str());
    std::printf("first window of zuvex: median %.0f ms (min %.0f, max %.0f)\n", 1000 * median(appTimes),
                1000 * *std::min_element(appTimes.begin(), appTimes.end()),
                1000 * *std::max_element(appTimes.begin(), appTimes.end()));
    std::printf("first window of a bare Qt window: median %.0f ms (min %.0f, max %.0f)\n", 1000 * median(bareTimes),
                1000 * *std::min_element(bareTimes.begin(), bareTimes.end()),
                1000 * *std::max_element(bareTimes.begin(), bareTimes.end()));
    const double ratio = median(ratios);
    std::printf("ratio first window zuvex / bare Qt window: %.2f (target <= %.2f) %s\n", ratio, target,
                ratio <= target ? "ok" : "OVER TARGET");
    xcb_disconnect(display.connection);
    return 0;
}

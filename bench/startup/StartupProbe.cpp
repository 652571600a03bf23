// Measures a program the way a user meets it: from exec to its first mapped top-level window on
// the X display, the processor time spent until then, and, once it has settled, its memory,
// threads and wake-ups while nothing is asked of it. One run a call, one line of figures out:
//
//   tessary-startup-probe [--settle S] [--rest R] [--label NAME] -- program [arguments…]
//
// Memory, threads and the libraries mapped are read S seconds after the map (5 by default);
// wake-ups (context switches of every thread) and processor time are counted over the R
// seconds after that (5 by default). `--attach PID` measures a running program at rest instead.
#include <xcb/xcb.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

double now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// utime + stime of a task's stat line, in seconds.
double cpuOfStat(const std::string& stat)
{
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double cpuOf(pid_t pid)
{
    return cpuOfStat(slurp("/proc/" + std::to_string(pid) + "/stat"));
}

long fieldKB(const std::string& text, const char* name)
{
    const auto at = text.find(name);
    if (at == std::string::npos)
        return -1;
    return std::strtol(text.c_str() + at + std::strlen(name), nullptr, 10);
}

std::vector<std::string> tasks(pid_t pid)
{
    std::vector<std::string> out;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                out.push_back(dir + "/" + e->d_name);
        closedir(d);
    }
    return out;
}

// Each living thread's context switches (each wake-up of a sleeping thread is one) and the
// process's processor time.
struct Activity {
    std::map<std::string, long long> switches; // by thread
    double cpu = 0;

    // The wake-ups since `earlier`: of threads alive at both times, and all of those born since.
    long long since(const Activity& earlier) const
    {
        long long total = 0;
        for (const auto& [task, count] : switches) {
            const auto before = earlier.switches.find(task);
            total += count - (before == earlier.switches.end() ? 0 : before->second);
        }
        return total;
    }
    // The same by thread name, for threads that woke at all.
    std::string byName(const Activity& earlier) const
    {
        std::map<std::string, long long> named;
        for (const auto& [task, count] : switches) {
            const auto before = earlier.switches.find(task);
            const long long woke = count - (before == earlier.switches.end() ? 0 : before->second);
            if (woke > 0)
                named[slurp(task + "/comm")] += woke;
        }
        std::string out;
        for (const auto& [key, count] : named) {
            std::string name = key;
            while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
                name.pop_back();
            for (char& c : name)
                if (c == ' ')
                    c = '_';
            out += (out.empty() ? "" : ",") + name + ":" + std::to_string(count);
        }
        return out.empty() ? "none" : out;
    }
};

Activity activityOf(pid_t pid)
{
    Activity a;
    for (const std::string& task : tasks(pid)) {
        const std::string status = slurp(task + "/status");
        a.switches[task] = fieldKB(status, "voluntary_ctxt_switches:") + fieldKB(status, "nonvoluntary_ctxt_switches:");
    }
    // The group's own line counts threads that already ended as well.
    a.cpu = cpuOf(pid);
    return a;
}

// Names of the shared libraries mapped that the first window should not need.
std::string heavyLibraries(pid_t pid)
{
    static const char* heavy[] = {"libQt6WebEngine", "libQt6Quick", "libQt6Qml", "libQt6Multimedia",
                                  "libQt6Pdf",       "libGLX",      "libEGL",    "libLLVM",
                                  "libgallium",      "swrast",      "libpulse"};
    std::set<std::string> found;
    std::set<std::string> all;
    std::istringstream maps(slurp("/proc/" + std::to_string(pid) + "/maps"));
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.find('/');
        if (slash == std::string::npos || line.find(".so") == std::string::npos)
            continue;
        const std::string path = line.substr(slash);
        all.insert(path);
        const std::string name = path.substr(path.rfind('/') + 1);
        for (const char* h : heavy)
            if (name.find(h) != std::string::npos)
                found.insert(name.substr(0, name.find(".so")));
    }
    std::string out = "libraries=" + std::to_string(all.size()) + " heavy=";
    bool first = true;
    for (const std::string& f : found) {
        out += (first ? "" : ",") + f;
        first = false;
    }
    if (first)
        out += "none";
    return out;
}

bool alive(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

// Waits for the first top-level window mapped on the display after the program started.
double waitForMap(xcb_connection_t* c, pid_t child, double deadline)
{
    const int fd = xcb_get_file_descriptor(c);
    while (now() < deadline) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            const bool mapped = (e->response_type & ~0x80) == XCB_MAP_NOTIFY
                                && !reinterpret_cast<xcb_map_notify_event_t*>(e)->override_redirect;
            std::free(e);
            if (mapped)
                return now();
        }
        if (child > 0 && !alive(child))
            return -1;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 5);
    }
    return -1;
}

void sleepUntil(double t)
{
    while (now() < t) {
        const double left = t - now();
        timespec ts{time_t(left), long((left - double(time_t(left))) * 1e9)};
        nanosleep(&ts, nullptr);
    }
}

int usage()
{
    std::fputs("usage: tessary-startup-probe [--settle S] [--rest R] [--label NAME] (--attach PID | -- program "
               "[arguments…])\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    double settle = 5, rest = 5;
    std::string label = "program";
    pid_t attach = 0;
    int programAt = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            programAt = i + 1;
            break;
        }
        if (i + 1 >= argc)
            return usage();
        if (a == "--settle")
            settle = std::atof(argv[++i]);
        else if (a == "--rest")
            rest = std::atof(argv[++i]);
        else if (a == "--label")
            label = argv[++i];
        else if (a == "--attach")
            attach = pid_t(std::atoi(argv[++i]));
        else
            return usage();
    }
    if (!attach && (programAt < 0 || programAt >= argc))
        return usage();

    pid_t pid = attach;
    double mapped = 0, start = 0, cpuToMap = 0;
    if (!attach) {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            std::fputs("tessary-startup-probe: no X display\n", stderr);
            return 1;
        }
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);

        start = now();
        pid = fork();
        if (pid == 0) {
            execvp(argv[programAt], argv + programAt);
            _exit(127);
        }
        mapped = waitForMap(c, pid, start + 60);
        if (mapped < 0) {
            std::fprintf(stderr, "tessary-startup-probe: %s mapped no window\n", label.c_str());
            kill(pid, SIGKILL);
            return 1;
        }
        cpuToMap = activityOf(pid).cpu;
        xcb_disconnect(c);
        sleepUntil(mapped + settle);
    } else {
        mapped = now();
    }

    const std::string proc = "/proc/" + std::to_string(pid);
    const std::string status = slurp(proc + "/status");
    const long rss = fieldKB(status, "VmRSS:");
    const long pss = fieldKB(slurp(proc + "/smaps_rollup"), "Pss:");
    const long threads = fieldKB(status, "Threads:");
    const std::string libraries = heavyLibraries(pid);
    const Activity before = activityOf(pid);
    sleepUntil(now() + rest);
    const Activity after = activityOf(pid);

    std::printf("%s first_window_ms=%.1f cpu_to_window_ms=%.0f rss_mb=%.1f pss_mb=%.1f threads=%ld "
                "rest_wakeups=%lld rest_cpu_ms=%.0f rest_s=%.0f %s woke=%s\n",
                label.c_str(), attach ? 0.0 : (mapped - start) * 1000, cpuToMap * 1000, double(rss) / 1024,
                double(pss) / 1024, threads, after.since(before), (after.cpu - before.cpu) * 1000, rest,
                libraries.c_str(), after.byName(before).c_str());
    std::fflush(stdout);
    if (!attach) {
        kill(pid, SIGTERM);
        for (int i = 0; i < 200 && alive(pid); ++i)
            usleep(10000);
        if (alive(pid)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    return 0;
}

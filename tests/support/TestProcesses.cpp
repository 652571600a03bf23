#include "tests/support/TestProcesses.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessary::test {

namespace {

// The most of a process's environment read: far more than any test program is started with.
constexpr size_t environmentLimit = 1 << 20;

bool carries(pid_t pid, std::string_view entry)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/environ", int(pid));
    const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat owner { };
    std::string environment;
    if (::fstat(descriptor, &owner) == 0 && owner.st_uid == ::getuid()) {
        char chunk[8192];
        for (ssize_t got; environment.size() < environmentLimit
                          && ((got = ::read(descriptor, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR));)
            if (got > 0)
                environment.append(chunk, size_t(got));
    }
    ::close(descriptor);
    for (size_t at = 0; at < environment.size();) {
        const size_t end = std::min(environment.find('\0', at), environment.size());
        if (std::string_view(environment).substr(at, end - at) == entry)
            return true;
        at = end + 1;
    }
    return false;
}

void rest(long ms)
{
    const timespec wait{ms / 1000, (ms % 1000) * 1'000'000};
    ::nanosleep(&wait, nullptr);
}

// Asks every process with the entry to end; what is still there after a few seconds is killed. Scanned
// again and again, since a process that ends may start another on its way out.
void endProcessesCarrying(std::string_view entry)
{
    std::set<pid_t> asked;
    for (int round = 0; round < 100; ++round) {
        const std::vector<pid_t> left = processesCarrying(entry);
        if (left.empty())
            return;
        for (const pid_t pid : left)
            if (asked.insert(pid).second)
                ::kill(pid, SIGTERM);
        rest(50);
    }
    for (int round = 0; round < 20; ++round) {
        const std::vector<pid_t> left = processesCarrying(entry);
        if (left.empty())
            return;
        for (const pid_t pid : left)
            ::kill(pid, SIGKILL);
        rest(50);
    }
}

// The sweeper's life: it waits for the test process to end (the pipe's write end closes with it, however it
// ends), then ends what carries the mark.
[[noreturn]] void sweepAfter(int testAlive, const std::string& entry)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
        std::signal(signal, SIG_IGN);
    ::prctl(PR_SET_NAME, "test-sweeper");
    // Nothing of the test's stays open here: the test's runner waits for its output to close.
    const int null = ::open("/dev/null", O_RDWR);
    for (const int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        ::dup2(null, standard);
    ::dup2(testAlive, 3);
    ::close_range(4, ~0U, 0);
    char byte = 0;
    for (ssize_t got; (got = ::read(3, &byte, 1)) != 0;)
        if (got < 0 && errno != EINTR)
            break;
    endProcessesCarrying(entry);
    ::_exit(0);
}

std::string newMark()
{
    unsigned long long random = 0;
    const int descriptor = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 || ::read(descriptor, &random, sizeof random) != ssize_t(sizeof random))
        random = (unsigned long long)(std::time(nullptr)) ^ ((unsigned long long)(::getpid()) << 32);
    if (descriptor >= 0)
        ::close(descriptor);
    char mark[64];
    std::snprintf(mark, sizeof mark, "%d-%016llx", int(::getpid()), random);
    return mark;
}

} // namespace

std::vector<pid_t> processesCarrying(std::string_view entry)
{
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    const pid_t self = ::getpid();
    while (const dirent* item = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(item->d_name, &end, 10);
        if (*end || pid <= 0 || pid == self)
            continue;
        if (carries(pid_t(pid), entry))
            found.push_back(pid_t(pid));
    }
    ::closedir(proc);
    return found;
}

void sweepWhatThisProcessStartsAtItsEnd()
{
    if (std::getenv(processMarkVariable))
        return;
    const std::string mark = newMark();
    ::setenv(processMarkVariable, mark.c_str(), 1);
    int testAlive[2];
    if (::pipe2(testAlive, O_CLOEXEC) != 0)
        return;
    const pid_t first = ::fork();
    if (first == 0) {
        // A grandchild of a session of its own: whatever ends the test (a kill of its process group or of
        // every process under it, at its time limit) leaves the sweeper alone.
        ::close(testAlive[1]);
        ::setsid();
        if (::fork() != 0)
            ::_exit(0);
        sweepAfter(testAlive[0], std::string(processMarkVariable) + '=' + mark);
    }
    ::close(testAlive[0]);
    if (first > 0)
        ::waitpid(first, nullptr, 0);
    // The write end stays open as long as this process lives; the programs it starts do not get it.
}

} // namespace tessary::test

/*
 * Runs a program on bytes handed to its standard input and blocks the calling thread until it ends
 * or is stopped. Limits are held from both sides: the child lowers its own priority and data limit
 * before the program starts, while the parent samples its usage between short waits and kills it
 * once a sample is over budget.
 */
#include "Tessary/platform/media/HelperProcess.h"

#include "TessaryCore/base/InstallLayout.h"
#include "TessaryCore/base/Sanitizers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

namespace tessary {

namespace {

// What a running process has used: processor time and resident memory, from /proc.
struct ProcessUsage {
    qint64 cpuMs = 0;
    qint64 residentBytes = 0;

    // A process that has already gone leaves its files unopened and the counts at zero, which
    // reads as within budget.
    static ProcessUsage of(qint64 pid)
    {
        ProcessUsage usage;
        const QString base = QStringLiteral("/proc/") + QString::number(pid);
        QFile stat(base + QStringLiteral("/stat"));
        if (stat.open(QIODevice::ReadOnly)) {
            // The name may hold spaces: the fields are counted from its closing parenthesis.
            const QByteArray line = stat.readAll();
            // The +2 skips the parenthesis and the space, so index 0 is the state, and 11 and 12
            // are user and system time in clock ticks. At 100 ticks a second, 150 + 50 ticks give
            // 2000 ms.
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 12) {
                static const long ticks = sysconf(_SC_CLK_TCK);
                usage.cpuMs = (fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000 / std::max(1L, ticks);
            }
        }
        QFile statm(base + QStringLiteral("/statm"));
        if (statm.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = statm.readAll().split(' ');
            if (fields.size() > 1)
                usage.residentBytes = fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE);
        }
        return usage;
    }
};

} // namespace

HelperProcess HelperProcess::run(const QString& program, const QStringList& arguments, const QByteArray& input,
                                 const HelperBudget& budget, const std::function<bool()>& stopped)
{
    HelperProcess result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardErrorFile(QProcess::nullDevice());
    // The budget is watched every 10 ms; the system holds the helper a little above it as well,
    // in case it allocates faster than it is watched. (A sanitized helper maps its shadow memory
    // first and could not start under it.)
    const rlim_t ceiling = rlim_t(std::max<qint64>(budget.memoryBytes, 0) * 2);
    // Runs in the child between fork and exec, so it makes plain system calls on values captured
    // beforehand. A budget of 384 MiB gives a ceiling of 768 MiB.
    process.setChildProcessModifier([ceiling, niceness = std::clamp(budget.niceness, 0, 19)] {
#if !defined(TESSARY_ADDRESS_SANITIZER)
        const rlimit limit{ceiling, ceiling};
        ::setrlimit(RLIMIT_DATA, &limit);
#else
        (void)ceiling;
#endif
        if (niceness > 0)
            ::setpriority(PRIO_PROCESS, 0, std::min(19, ::getpriority(PRIO_PROCESS, 0) + niceness));
    });
    process.start();
    if (!process.waitForStarted(budget.wallMs))
        return result;
    process.write(input);
    // The channel closes once the buffered input is written, which is how the helper sees its end.
    process.closeWriteChannel();
    const qint64 pid = process.processId();
    QElapsedTimer clock;
    clock.start();
    while (!process.waitForFinished(10)) {
        // waitForFinished also returns false for a process that has already ended, not just on a
        // timeout.
        if (process.state() == QProcess::NotRunning)
            break;
        // The result keeps empty output with both flags false, so this differs from a run that was
        // cut off.
        if (stopped && stopped()) {
            process.kill();
            process.waitForFinished(-1);
            return result;
        }
        const ProcessUsage usage = ProcessUsage::of(pid);
        result.peakBytes = std::max(result.peakBytes, usage.residentBytes);
        if (usage.cpuMs > budget.cpuMs || usage.residentBytes > budget.memoryBytes || clock.elapsed() > budget.wallMs
            || process.bytesAvailable() > budget.maxOutputBytes) {
            process.kill();
            process.waitForFinished(-1);
            result.cutOff = true;
            break;
        }
    }
    result.output = process.readAllStandardOutput();
    // Size is checked again because a helper can write its last output and exit between two
    // samples.
    result.finished = !result.cutOff && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
                      && result.output.size() <= budget.maxOutputBytes;
    return result;
}

QString HelperProcess::locate(const QString& name, const char* built)
{
    // With no built path, the first candidate is returned even if it can't be executed, and run()
    // then fails to start it.
    const QString found = InstallLayout::helper(name);
    if (QFileInfo(found).isExecutable() || !built)
        return found;
    return QString::fromLocal8Bit(built);
}

} // namespace tessary

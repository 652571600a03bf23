#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace tessary {

// What a helper process may spend on one piece of outside content before it is stopped.
struct HelperBudget {
    // Processor time, counted by the system, so a busy machine doesn't cut off work that a quiet
    // one finishes.
    int cpuMs = 3000;
    qint64 memoryBytes = 384LL * 1024 * 1024;
    // Time on the clock, a backstop for a helper that waits instead of working.
    int wallMs = 60000;
    // What it may write; more stops it.
    qint64 maxOutputBytes = 64LL * 1024 * 1024;
    // Added to the helper's niceness: work that may run long yields the processor to the window
    // when they share one; on an idle processor it changes nothing.
    int niceness = 0;
};

// One run of a helper: the work of a library that cannot be stopped once it starts (a PDF page,
// an HTML parse) done where it can be, and stopped when it passes its budget. Blocking: call it
// off the window's thread.
struct HelperProcess {
    QByteArray output; // what it wrote, whole only when it finished within the budget
    bool cutOff = false; // it passed the budget and was stopped
    bool finished = false; // it ended by itself with exit code 0
    qint64 peakBytes = 0; // the most memory it was seen to hold

    // `stopped`, asked while the helper runs, ends it early once nobody waits for what it makes
    // (the helper is stopped and nothing is returned).
    static HelperProcess run(const QString& program, const QStringList& arguments, const QByteArray& input,
                             const HelperBudget& budget, const std::function<bool()>& stopped = {});
    // An executable beside the application's, or where the build put it.
    static QString locate(const QString& name, const char* built);
};

} // namespace tessary

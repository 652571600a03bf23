#pragma once

// What a test process starts ends with it, however it ends: at its end, a sweeper of its own ends every
// process that carries its mark in the environment it was started with. That reaches what a test's
// destructors cannot: programs that put themselves in the background (a keyring daemon), what the
// session bus started on demand, and everything a crashed, aborted or killed test left running.

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace tessary::test {

// The variable that carries a test process's mark to whatever it starts.
inline constexpr char processMarkVariable[] = "TESSARY_TEST_PROCESS";

// Marks this process and starts its sweeper; first thing in main, before any thread. A process that a
// test started (it carries a mark already) keeps that mark: the test's sweeper ends what it starts.
void sweepWhatThisProcessStartsAtItsEnd();

// The processes of this user started with `entry` ("NAME=value") in their environment, this one aside.
std::vector<pid_t> processesCarrying(std::string_view entry);

// Asks the processes to end (SIGTERM), and ends those still there after a few seconds (SIGKILL).
void endProcesses(const std::vector<pid_t>& processes);

} // namespace tessary::test

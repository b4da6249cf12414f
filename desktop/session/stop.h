// Stopping a run on SIGINT, SIGTERM or SIGHUP. A thread of its own waits for them (they are
// blocked in every other thread). The first one stops the run: between frames the session sees it
// and the run ends as after a failure, removing its staging folder; inside a frame, which cannot
// be left from outside, the process ends at once, after ending the run without the mod and
// removing the staging folder (and an output folder the run made). A second signal ends the
// process at once.
#pragma once

#include <sys/types.h>

#include <string>

// Call first in main, before any other thread starts: a stop signal then waits, pending, for the
// thread that StartStopWatch starts. A process that forks a child must do it between the two, while
// it has no other thread.
void BlockStopSignals();
// Starts the thread that waits for the stop signals, blocking them first if that was not done.
void StartStopWatch();

bool StopRequested();
// 128 + the signal, as a shell reports a process ended by it.
int StopExitCode();
// "stopped by SIGTERM; nothing was written".
std::string StopMessage();

// What an immediate end removes: the staging folder, and the output folder when the run made it
// (only if still empty).
void SetStopFolders(const std::string& staging, const std::string& createdOutput);

// The run without the mod, killed by a stop; WaitForChild waits for it and forgets it.
void SetStopChild(pid_t child);
// True when the child exited with status 0.
bool WaitForChild(pid_t child);
// Kills the child now, if it still runs (WaitForChild then gives false).
void EndStopChild();

// While frames run, a stop ends the process at once. False, entering nothing, once a stop came.
bool EnterFrames();
void LeaveFrames();

#include "unit/late_exit.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void (*lateWork)() = nullptr;

void RunLateWork()
{
    if (lateWork != nullptr) lateWork();
}

// Before every other static object of the program is made, so this runs after all are destroyed
// (exit runs its handlers in the reverse order of registration).
__attribute__((constructor(101))) void RegisterLateWork() { atexit(RunLateWork); }

} // namespace

int ExitThenRun(void (*work)())
{
    fflush(nullptr); // nothing buffered is written twice
    const pid_t child = fork();
    if (child == 0) {
        lateWork = work;
        exit(0);
    }
    int status = -1;
    if (child > 0) waitpid(child, &status, 0);
    return status;
}

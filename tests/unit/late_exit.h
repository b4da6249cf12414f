// A game process on a phone is ended while its host threads still run: they may call into the mod
// after the process's static objects are destroyed. This runs such work in a child process, at
// exactly that point of its exit.
#pragma once

// Forks; the child exits and runs `work` after its static objects are destroyed. Returns the
// child's wait status.
int ExitThenRun(void (*work)());

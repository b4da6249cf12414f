// Control entries of the loader stand-in libAML.so, for the launcher and the tests. The mods
// themselves reach the stand-in only through GetInterface.
#pragma once

#include "standin_abi.h"

#define AML_STANDIN_EXPORT __attribute__((visibility("default")))

extern "C" {

// The loader's one entry point: "AMLInterface" and "AMLConfig", null for any other name.
AML_STANDIN_EXPORT void* GetInterface(const char* interfaceName);

// Sets the folders, then loads the game library (when a path is given) and every *.so of the
// mods folder (when one is given) in name order, calling each mod's __GetModInfo and then its
// OnModLoad. A null or empty folder means the current folder. Every problem is reported on
// stderr and kept as a diagnostic. True when all that was asked for loaded; a mod that fails is
// skipped and the others still load. May be called again; each library is loaded once.
AML_STANDIN_EXPORT bool AmlStandInLoad(const AmlStandInOptions* options);

// The identity records of the mods loaded so far, in load order; null past the end.
AML_STANDIN_EXPORT int AmlStandInModCount();
AML_STANDIN_EXPORT const StandInModInfo* AmlStandInMod(int index);

// What the stand-in found wrong since the last clear (a hook on an unknown target, a mod without
// its entries, a config file that could not be saved...), oldest first; null past the end. The
// texts stay valid until the next clear.
AML_STANDIN_EXPORT int AmlStandInDiagnosticCount();
AML_STANDIN_EXPORT const char* AmlStandInDiagnostic(int index);
AML_STANDIN_EXPORT void AmlStandInClearDiagnostics();

// What the mods asked of the two interfaces since the last clear, oldest first, from any thread:
// every symbol lookup, every hook (whether or not it could be placed) and every store save, once
// done: a save that failed (reported as a diagnostic) is of its own kind.
enum AmlStandInEventKind {
    AmlStandInFindSymbol,
    AmlStandInHookFunction,
    AmlStandInHookPointer,
    AmlStandInHookCallSite,
    AmlStandInSaveStore,
    AmlStandInSaveStoreFailed,
};
struct AmlStandInEventRecord {
    int kind;                // an AmlStandInEventKind
    const char* name;        // the symbol name, or the mod id of a save; null when none was given
    const void* address;     // the address found, or the hook's target
    const void* replacement; // the hook's replacement
};
AML_STANDIN_EXPORT int AmlStandInEventCount();
// Null past the end; valid until the next clear.
AML_STANDIN_EXPORT const AmlStandInEventRecord* AmlStandInEvent(int index);
AML_STANDIN_EXPORT void AmlStandInClearEvents();

// From now on GetInterface answers null for this name, as a loader without that interface would;
// null or empty answers every name again. Set it before the mods load: they ask at load time.
AML_STANDIN_EXPORT void AmlStandInSetMissingInterface(const char* interfaceName);
}

// What a library of the desktop world offers the loader stand-in, beyond its ordinary exports.
// Both stand-ins include this; the mod never does.
#pragma once

#include <cstdint>

// Optional export "__aml_image_base" (a uintptr_t): the address that FindLibraryBase reports for
// the library, so that fixed offsets from it reach the library's image region. Without it the
// loader reports the library's load address.
inline constexpr const char kImageBaseSymbol[] = "__aml_image_base";

// Optional export "__aml_hook_slots": an array of StandInHookSlot ended by a null target. A
// hookable function is reached only through its slot; HookFunction on `target` stores the slot's
// value as the old code and puts the replacement into the slot.
struct StandInHookSlot {
    void* target;
    void** slot;
};
inline constexpr const char kHookSlotsSymbol[] = "__aml_hook_slots";

// A call site in the image region is modelled as a stored callee: a code-pointer word that the
// library's own code calls through. HookCallSite and HookPointer both swap such a word.

// The mod's identity record as the loader reads it.
struct StandInModInfo {
    char id[48];
    char name[48];
    char version[24];
    char author[48];
    uint16_t versionParts[4];
};
static_assert(sizeof(StandInModInfo) == 176);

// Control entry of the loader stand-in, for the launcher.
struct AmlStandInOptions {
    const char* gameLibrary;  // path of the game library, loaded first
    const char* modsFolder;   // every *.so in it is loaded as a mod, in name order
    const char* dataFolder;   // GetDataFolder, ends with '/'
    const char* logFolder;    // GetLogFolder, ends with '/'
    const char* configFolder; // one INI file per mod id
};

// The mod's library as this process has it loaded: found among the mods folder's libraries by the
// mod id that its exported `cfg` names, with the names of the library file's own symbol table,
// which holds those it does not export too.
#pragma once

#include <string>

// The leading fields of the loader's Config class, in the order its interface fixes.
struct ExportedConfig {
    bool initialized;
    bool changed;
    const char* modId;
};

struct ModLibrary {
    void* handle = nullptr; // stays open: the mod stays loaded for good anyway
    std::string file;
    ExportedConfig* config = nullptr; // what `cfg` points to
};

// False when no library of `modsFolder` that is loaded is the mod `modId`.
bool FindModLibrary(const std::string& modsFolder, const char* modId, ModLibrary& found);

// The address of the loaded library's symbol `name`; null when the file has no symbol table (a
// stripped library) or no such name.
const void* LocalSymbol(const ModLibrary& library, const char* name);

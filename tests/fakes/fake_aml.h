// A recording stand-in of the loader for unit tests, built as a library named libAML.so so that
// the mod's static initialisation finds it already loaded. Its store lives in memory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fake_aml {

struct Call {
    std::string op; // "CreateStore", "LoadStore", "SaveStore", "ReadValue", "WriteValue"
    std::string section, key, value;
};

using Store = std::map<std::pair<std::string, std::string>, std::string>;

// A hook placed through the loader: "HookFunction", "HookPointer" or "HookCallSite".
struct Hook {
    std::string op;
    void* target;
    void* replacement;
};

// Forgets the recorded calls, lookups and hooks; the store keeps its texts unless clearStore is set.
void Reset(bool clearStore = true);
const std::vector<Call>& Calls();
// The recorded calls in a compact form: "Read S/K", "Write S/K=V", "Save id", "Load id", or the
// operation's name.
std::vector<std::string> CallLog();
Store& Values();      // the texts in memory
const Store& Saved(); // the texts as of the last SaveStore
int SaveCount();
int CountOf(const char* op);

void SetLogFolder(const char* folder);
void SetDataFolder(const char* folder);
// While set, GetInterface answers null for the named interface.
void SetMissingInterface(const char* name, bool missing);

// The address FindSymbol answers for a name; a name never set, or set to null, answers null.
void SetSymbol(const char* name, void* address);
void ClearSymbols();
const std::vector<std::string>& Lookups(); // the names FindSymbol was asked for, in order
// In order. HookFunction patches nothing, so the old code it gives back is the target itself.
const std::vector<Hook>& Hooks();

} // namespace fake_aml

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

// Forgets the recorded calls; the store keeps its texts unless clearStore is set.
void Reset(bool clearStore = true);
const std::vector<Call>& Calls();
Store& Values();      // the texts in memory
const Store& Saved(); // the texts as of the last SaveStore
int SaveCount();
int CountOf(const char* op);

void SetLogFolder(const char* folder);
void SetDataFolder(const char* folder);
// While set, GetInterface answers null for the named interface.
void SetMissingInterface(const char* name, bool missing);

} // namespace fake_aml

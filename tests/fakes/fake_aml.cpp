/*
 * Answers the mod's requests to its loader from plain containers and notes down what was asked, so
 * a test can prepare the answers and read the traffic afterwards. GetInterface hands out two
 * objects, loader and settings; their overrides use the file-wide state that the free functions
 * below read, set and clear. Settings calls, symbol lookups and hooks go into three separate
 * lists, so the order between lists is not kept. Symbols, folders and missing interfaces have to
 * be set before the mod asks for them.
 */
#include "fake_aml.h"

#include <cstring>
#include <set>

#include "modframe/aml.h"

namespace fake_aml {
namespace {

std::vector<Call> calls;
Store values;
Store saved;
int saves = 0;
std::string logFolder = "./";
std::string dataFolder = "./";
std::set<std::string> missing;
std::map<std::string, void*> symbols;
std::vector<std::string> lookups;
std::vector<Hook> hooks;

// Copies its texts, so the caller's pointers may die after the call; parts that an operation lacks
// stay empty.
void Record(const char* op, const char* section = "", const char* key = "", const char* value = "")
{
    calls.push_back({op, section, key, value});
}

class Loader final : public AMLInterface {
public:
    uintptr_t FindLibraryBase(const char*) override { return 0; }
    void* FindSymbol(void*, const char* name) override
    {
        // Noted before the search, so failed lookups appear in the list too.
        lookups.emplace_back(name);
        auto it = symbols.find(name);
        return it == symbols.end() ? nullptr : it->second;
    }
    void HookFunction(void* target, void* replacement, void** oldCode) override
    {
        hooks.push_back({"HookFunction", target, replacement});
        *oldCode = target;
    }
    // Neither reads nor changes the stored pointer; the old pointer given back is null, so a
    // replacement cannot chain to it.
    void HookPointer(void* storedPointer, void* replacement, void** oldPointer) override
    {
        hooks.push_back({"HookPointer", storedPointer, replacement});
        *oldPointer = nullptr;
    }
    const char* GetDataFolder() override { return dataFolder.c_str(); }
    void* OpenLibraryHandle(const char*) override { return nullptr; }
    const char* GetLogFolder() override { return logFolder.c_str(); }
    void HookCallSite(void* callInstruction, void* replacement, void** oldCallee) override
    {
        hooks.push_back({"HookCallSite", callInstruction, replacement});
        *oldCallee = nullptr;
    }
};

class Settings final : public AMLConfig {
public:
    uint32_t CreateStore() override
    {
        Record("CreateStore");
        return 7;
    }
    void LoadStore(uint32_t, const char* modId) override { Record("LoadStore", "", "", modId); }
    void SaveStore(uint32_t, const char* modId) override
    {
        Record("SaveStore", "", "", modId);
        // A full copy, so later writes show in Values() but not in Saved() until the next save.
        saved = values;
        ++saves;
    }
    // A missing key answers the same empty text as a key stored empty. The pointer leads into the
    // map's own string and holds only until that entry is rewritten or cleared.
    const char* ReadValue(uint32_t, const char* section, const char* key) override
    {
        Record("ReadValue", section, key);
        auto it = values.find({section, key});
        return it == values.end() ? "" : it->second.c_str();
    }
    void WriteValue(uint32_t, const char* section, const char* key, const char* value) override
    {
        Record("WriteValue", section, key, value);
        values[{section, key}] = value;
    }
};

Loader loader;
Settings settings;

} // namespace

// Symbols, folders and missing interfaces survive even a full reset; they change only through
// their own functions.
void Reset(bool clearStore)
{
    calls.clear();
    lookups.clear();
    hooks.clear();
    saves = 0;
    if (clearStore) {
        values.clear();
        saved.clear();
    }
}
const std::vector<Call>& Calls() { return calls; }
std::vector<std::string> CallLog()
{
    std::vector<std::string> out;
    for (const Call& c : calls) {
        if (c.op == "ReadValue")
            out.push_back("Read " + c.section + "/" + c.key);
        else if (c.op == "WriteValue")
            out.push_back("Write " + c.section + "/" + c.key + "=" + c.value);
        else if (c.op == "SaveStore")
            out.push_back("Save " + c.value);
        else if (c.op == "LoadStore")
            out.push_back("Load " + c.value);
        else
            out.push_back(c.op);
    }
    return out;
}
Store& Values() { return values; }
const Store& Saved() { return saved; }
int SaveCount() { return saves; }
int CountOf(const char* op)
{
    int n = 0;
    for (const Call& c : calls) n += c.op == op;
    return n;
}
void SetLogFolder(const char* folder) { logFolder = folder; }
void SetDataFolder(const char* folder) { dataFolder = folder; }
void SetMissingInterface(const char* name, bool isMissing)
{
    if (isMissing)
        missing.insert(name);
    else
        missing.erase(name);
}
void SetSymbol(const char* name, void* address)
{
    if (address != nullptr)
        symbols[name] = address;
    else
        symbols.erase(name);
}
void ClearSymbols() { symbols.clear(); }
const std::vector<std::string>& Lookups() { return lookups; }
const std::vector<Hook>& Hooks() { return hooks; }

} // namespace fake_aml

extern "C" __attribute__((visibility("default"))) void* GetInterface(const char* name)
{
    using namespace fake_aml;
    // Checked first, so a name in the missing set hides an object that exists.
    if (missing.count(name) != 0) return nullptr;
    // The cast to the interface comes before the conversion to void*, which forgets the type, so
    // the caller can cast straight back to the interface.
    if (strcmp(name, "AMLInterface") == 0) return static_cast<AMLInterface*>(&loader);
    if (strcmp(name, "AMLConfig") == 0) return static_cast<AMLConfig*>(&settings);
    return nullptr;
}

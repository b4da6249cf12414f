// The loader stand-in's entry points: GetInterface for the mods, loading and reporting for the
// launcher and the tests.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "aml_standin.h"
#include "loader_internal.h"

namespace {

using GetModInfoFn = const StandInModInfo* (*)();
using OnModLoadFn = void (*)();

// Guards everything below. Never held while a mod runs: its code calls back into the stand-in.
std::mutex mutex;
std::vector<const StandInModInfo*> mods;
std::deque<std::string> diagnostics; // a deque: the texts handed out never move
std::deque<AmlStandInEventRecord> events;
// The names of the events, each kept once: the same few are looked up in every frame.
std::set<std::string> eventNames;
std::string missingInterface;

std::string FolderText(const char* folder)
{
    std::string text = folder != nullptr && folder[0] != '\0' ? folder : ".";
    if (text.back() != '/') text += '/';
    return text;
}

std::string DlError()
{
    const char* error = dlerror();
    return error != nullptr ? error : "unknown error";
}

bool LoadGame(const char* path)
{
    // Global, as the game is on the phone: mods and their dependencies see its symbols.
    void* handle = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
        ReportProblem(std::string("cannot load the game library: ") + DlError());
        return false;
    }
    AddLoadedLibrary(path, handle);
    return true;
}

bool LoadMod(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW);
    if (handle == nullptr) {
        ReportProblem("cannot load the mod " + path + ": " + DlError());
        return false;
    }
    if (!AddLoadedLibrary(path, handle)) return true; // loaded by an earlier call

    auto getModInfo = reinterpret_cast<GetModInfoFn>(dlsym(handle, "__GetModInfo"));
    auto onModLoad = reinterpret_cast<OnModLoadFn>(dlsym(handle, "OnModLoad"));
    // A skipped mod stays loaded: its static initialisation may already have handed out
    // pointers into it (a hook, an interface call), which unloading would leave dangling.
    if (getModInfo == nullptr || onModLoad == nullptr) {
        ReportProblem("skipped the mod " + path + ": it does not export " +
            (getModInfo == nullptr ? "__GetModInfo" : "OnModLoad"));
        return false;
    }
    const StandInModInfo* info = getModInfo();
    if (info == nullptr) {
        ReportProblem("skipped the mod " + path + ": __GetModInfo gave no identity");
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        mods.push_back(info);
    }
    onModLoad();
    return true;
}

// Every regular file (or link to one) ending in ".so", in name order.
bool ListMods(const std::string& folder, std::vector<std::string>& paths)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        ReportProblem("cannot read the mods folder " + folder + ": " + error.message());
        return false;
    }
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : entries) {
        if (entry.path().extension() == ".so" && entry.is_regular_file(error)) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) paths.push_back(folder + name);
    return true;
}

} // namespace

void ReportProblem(const std::string& text)
{
    fprintf(stderr, "libAML: %s\n", text.c_str());
    std::lock_guard<std::mutex> lock(mutex);
    diagnostics.push_back(text);
}

void RecordEvent(int kind, const char* name, const void* address, const void* replacement)
{
    std::lock_guard<std::mutex> lock(mutex);
    const char* kept = name != nullptr ? eventNames.insert(name).first->c_str() : nullptr;
    events.push_back({kind, kept, address, replacement});
}

extern "C" {

void* GetInterface(const char* interfaceName)
{
    if (interfaceName == nullptr) return nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (interfaceName == missingInterface) return nullptr;
    }
    if (strcmp(interfaceName, "AMLInterface") == 0) return LoaderInterface();
    if (strcmp(interfaceName, "AMLConfig") == 0) return ConfigInterface();
    return nullptr;
}

bool AmlStandInLoad(const AmlStandInOptions* options)
{
    if (options == nullptr) {
        ReportProblem("AmlStandInLoad: no options");
        return false;
    }
    // Folders first: a mod's static initialisation already loads its config store.
    SetLoaderFolders(FolderText(options->dataFolder), FolderText(options->logFolder));
    SetConfigFolder(FolderText(options->configFolder));

    bool allLoaded = true;
    if (options->gameLibrary != nullptr && options->gameLibrary[0] != '\0') {
        allLoaded = LoadGame(options->gameLibrary);
    }
    if (options->modsFolder != nullptr && options->modsFolder[0] != '\0') {
        std::vector<std::string> paths;
        allLoaded = ListMods(FolderText(options->modsFolder), paths) && allLoaded;
        for (const std::string& path : paths) allLoaded = LoadMod(path) && allLoaded;
    }
    return allLoaded;
}

int AmlStandInModCount()
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(mods.size());
}

const StandInModInfo* AmlStandInMod(int index)
{
    std::lock_guard<std::mutex> lock(mutex);
    return index >= 0 && static_cast<size_t>(index) < mods.size() ? mods[index] : nullptr;
}

int AmlStandInDiagnosticCount()
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(diagnostics.size());
}

const char* AmlStandInDiagnostic(int index)
{
    std::lock_guard<std::mutex> lock(mutex);
    return index >= 0 && static_cast<size_t>(index) < diagnostics.size() ? diagnostics[index].c_str()
                                                                         : nullptr;
}

void AmlStandInClearDiagnostics()
{
    std::lock_guard<std::mutex> lock(mutex);
    diagnostics.clear();
}

int AmlStandInEventCount()
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(events.size());
}

const AmlStandInEventRecord* AmlStandInEvent(int index)
{
    std::lock_guard<std::mutex> lock(mutex);
    return index >= 0 && static_cast<size_t>(index) < events.size() ? &events[index] : nullptr;
}

void AmlStandInClearEvents()
{
    std::lock_guard<std::mutex> lock(mutex);
    events.clear();
    eventNames.clear();
}

void AmlStandInSetMissingInterface(const char* interfaceName)
{
    std::lock_guard<std::mutex> lock(mutex);
    missingInterface = interfaceName != nullptr ? interfaceName : "";
}

} // extern "C"

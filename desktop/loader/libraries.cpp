// "AMLInterface": libraries, symbols, hooks and folders. Libraries are known only once the
// stand-in has loaded them; hooks are real redirections through the words the libraries expose.
#include <cstring>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "aml_standin.h"
#include "loader_internal.h"
#include "modframe/aml.h"
#include "standin_abi.h"

namespace {

struct LoadedLibrary {
    std::string path;
    void* handle;
};

// Guards everything below. It is never held across dlopen, which can run a mod's static
// initialisation and so call back into this interface.
std::mutex mutex;
std::vector<LoadedLibrary> libraries;
std::string dataFolder = "./";
std::string logFolder = "./";

std::vector<LoadedLibrary> Libraries()
{
    std::lock_guard<std::mutex> lock(mutex);
    return libraries;
}

std::string FileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

link_map* LinkMapOf(void* handle)
{
    link_map* map = nullptr;
    return dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 ? map : nullptr;
}

// The library named by its file name or by its soname; null when the stand-in did not load it.
void* HandleNamed(const char* name)
{
    if (name == nullptr) return nullptr;
    const std::vector<LoadedLibrary> known = Libraries();
    for (const LoadedLibrary& library : known) {
        if (FileName(library.path) == name) return library.handle;
    }
    // The dynamic linker matches a loaded library's soname; NOLOAD never loads anything new.
    void* match = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
    if (match == nullptr) return nullptr;
    dlclose(match); // drops only the reference just taken
    for (const LoadedLibrary& library : known) {
        if (library.handle == match) return library.handle;
    }
    return nullptr;
}

// A symbol that the library itself defines, not one of its dependencies.
void* OwnSymbol(void* handle, const char* name)
{
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) return nullptr;
    Dl_info info;
    link_map* holder = nullptr;
    if (dladdr1(symbol, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0) return nullptr;
    return holder == LinkMapOf(handle) ? symbol : nullptr;
}

StandInHookSlot* HookSlotFor(void* target)
{
    for (const LoadedLibrary& library : Libraries()) {
        auto* slot = static_cast<StandInHookSlot*>(OwnSymbol(library.handle, kHookSlotsSymbol));
        for (; slot != nullptr && slot->target != nullptr; ++slot) {
            if (slot->target == target) return slot;
        }
    }
    return nullptr;
}

std::string AddressText(const void* address)
{
    char text[32];
    snprintf(text, sizeof text, "%p", address);
    return text;
}

// Read from the process's memory map, so that a wrong address (a base of 0 plus an offset, when
// no game library is loaded) is reported instead of crashing the process.
bool IsWritableWord(const void* address)
{
    FILE* maps = fopen("/proc/self/maps", "r");
    if (maps == nullptr) return true; // cannot tell: trust the caller
    const uintptr_t begin = reinterpret_cast<uintptr_t>(address);
    const uintptr_t end = begin + sizeof(void*);
    bool writable = false;
    char* line = nullptr;
    size_t capacity = 0;
    while (getline(&line, &capacity, maps) > 0) {
        unsigned long low = 0, high = 0;
        char permissions[5] = {};
        if (sscanf(line, "%lx-%lx %4s", &low, &high, permissions) == 3 && begin >= low && end <= high) {
            writable = permissions[1] == 'w';
            break;
        }
    }
    free(line);
    fclose(maps);
    return writable;
}

void SwapStoredWord(const char* operation, void* address, void* replacement, void** old)
{
    if (address == nullptr || !IsWritableWord(address)) {
        if (old != nullptr) *old = nullptr;
        ReportProblem(std::string(operation) + ": " +
            (address == nullptr ? "null address" : AddressText(address) + " is not a writable word"));
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    // Call sites sit on halfword boundaries, so the word may be unaligned.
    if (old != nullptr) std::memcpy(old, address, sizeof(void*));
    std::memcpy(address, &replacement, sizeof(void*));
}

class LoaderInterfaceImpl final : public AMLInterface {
public:
    uintptr_t FindLibraryBase(const char* libraryName) override
    {
        void* handle = HandleNamed(libraryName);
        if (handle == nullptr) return 0;
        if (auto* imageBase = static_cast<uintptr_t*>(OwnSymbol(handle, kImageBaseSymbol))) {
            return *imageBase;
        }
        const link_map* map = LinkMapOf(handle);
        return map != nullptr ? map->l_addr : 0;
    }

    void* FindSymbol(void* libraryHandle, const char* symbolName) override
    {
        void* symbol =
            libraryHandle != nullptr && symbolName != nullptr ? dlsym(libraryHandle, symbolName) : nullptr;
        RecordEvent(AmlStandInFindSymbol, symbolName, symbol, nullptr);
        return symbol;
    }

    void HookFunction(void* target, void* replacement, void** oldCode) override
    {
        RecordEvent(AmlStandInHookFunction, nullptr, target, replacement);
        StandInHookSlot* slot = HookSlotFor(target);
        if (slot == nullptr) {
            if (oldCode != nullptr) *oldCode = nullptr;
            ReportProblem("HookFunction: no hook slot for " + AddressText(target));
            return;
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (oldCode != nullptr) *oldCode = *slot->slot;
        *slot->slot = replacement;
    }

    void HookPointer(void* storedPointer, void* replacement, void** oldPointer) override
    {
        RecordEvent(AmlStandInHookPointer, nullptr, storedPointer, replacement);
        SwapStoredWord("HookPointer", storedPointer, replacement, oldPointer);
    }

    const char* GetDataFolder() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return dataFolder.c_str();
    }

    void* OpenLibraryHandle(const char* libraryName) override { return HandleNamed(libraryName); }

    const char* GetLogFolder() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return logFolder.c_str();
    }

    // A call site of the game stand-in is a stored callee word, so it swaps like a pointer.
    void HookCallSite(void* callInstruction, void* replacement, void** oldCallee) override
    {
        RecordEvent(AmlStandInHookCallSite, nullptr, callInstruction, replacement);
        SwapStoredWord("HookCallSite", callInstruction, replacement, oldCallee);
    }
};

LoaderInterfaceImpl loaderInterface;

} // namespace

AMLInterface* LoaderInterface() { return &loaderInterface; }

void SetLoaderFolders(const std::string& data, const std::string& log)
{
    std::lock_guard<std::mutex> lock(mutex);
    dataFolder = data;
    logFolder = log;
}

bool AddLoadedLibrary(const std::string& path, void* handle)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (const LoadedLibrary& library : libraries) {
        if (library.handle == handle) return false;
    }
    libraries.push_back({path, handle});
    return true;
}

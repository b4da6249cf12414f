// The mod loader's two interfaces, as the mod calls them. Both are read through their tables of
// virtual operations, so the order of the declarations below is the table layout: do not add,
// remove or reorder a virtual function, and do not give either class a virtual destructor.
#pragma once

#include <cstdint>

class AMLInterface {
public:
    virtual uintptr_t FindLibraryBase(const char* libraryName) = 0;
    virtual void* FindSymbol(void* libraryHandle, const char* symbolName) = 0;
    virtual void HookFunction(void* target, void* replacement, void** oldCode) = 0;
    virtual void HookPointer(void* storedPointer, void* replacement, void** oldPointer) = 0;
    virtual const char* GetDataFolder() = 0;
    virtual void* OpenLibraryHandle(const char* libraryName) = 0;
    virtual const char* GetLogFolder() = 0;
    virtual void HookCallSite(void* callInstruction, void* replacement, void** oldCallee) = 0;

protected:
    ~AMLInterface() = default;
};

class AMLConfig {
public:
    virtual uint32_t CreateStore() = 0;
    virtual void LoadStore(uint32_t store, const char* modId) = 0;
    virtual void SaveStore(uint32_t store, const char* modId) = 0;
    // Never null: the empty text when the key has no value.
    virtual const char* ReadValue(uint32_t store, const char* section, const char* key) = 0;
    virtual void WriteValue(uint32_t store, const char* section, const char* key, const char* value) = 0;

protected:
    ~AMLConfig() = default;
};

// The loader's one entry point, exported by "libAML.so".
using GetInterfaceFn = void* (*)(const char* interfaceName);

// Fetches a named interface from the already loaded loader library; null when the loader, its
// entry point or the interface is missing.
void* GetLoaderInterface(const char* interfaceName);

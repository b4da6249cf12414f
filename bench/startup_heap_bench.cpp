// The mod's heap after start-up: OnModLoad run against the fake loader, with a host that exports
// every symbol the mod asks for. What the loader allocates in its own calls (its store, its hook
// records) is left out: each call into it is measured and taken off. This bench starts the mod,
// so it runs before every other bench, which then work on the started mod.
#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "bench/bench_util.h"
#include "fake_aml.h"
#include "modframe/aml.h"
#include "modframe/modinfo.h"
#include "settings/config.h"

namespace {

// C++ allocations counted on the thread that runs OnModLoad, outside the loader's calls.
thread_local bool countingAllocations = false;
thread_local int insideLoader = 0;
std::atomic<long> allocationCount{0};
std::atomic<long> allocationBytes{0};

long HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
}

long loaderHeapBytes = 0;

// Brackets one call into the loader: its heap growth is the loader's.
class LoaderCall {
public:
    LoaderCall()
        : before_(HeapInUse())
    {
        ++insideLoader;
    }
    ~LoaderCall()
    {
        --insideLoader;
        loaderHeapBytes += HeapInUse() - before_;
    }
    LoaderCall(const LoaderCall&) = delete;
    LoaderCall& operator=(const LoaderCall&) = delete;

private:
    long before_;
};

// Distinct addresses for the host's symbols; set-up stores them and calls or reads none.
constexpr int kHostSymbolSlots = 128;
uint32_t hostSymbols[kHostSymbolSlots];
int hostSymbolsAnswered = 0;

class MeasuredLoader final : public AMLInterface {
public:
    explicit MeasuredLoader(AMLInterface* real)
        : real_(real)
    {
    }
    uintptr_t FindLibraryBase(const char* name) override
    {
        LoaderCall call;
        return real_->FindLibraryBase(name);
    }
    void* FindSymbol(void*, const char*) override
    {
        const int slot = std::min(hostSymbolsAnswered++, kHostSymbolSlots - 1);
        return &hostSymbols[slot];
    }
    void HookFunction(void* target, void* replacement, void** oldCode) override
    {
        LoaderCall call;
        real_->HookFunction(target, replacement, oldCode);
    }
    void HookPointer(void* storedPointer, void* replacement, void** oldPointer) override
    {
        LoaderCall call;
        real_->HookPointer(storedPointer, replacement, oldPointer);
    }
    const char* GetDataFolder() override
    {
        LoaderCall call;
        return real_->GetDataFolder();
    }
    void* OpenLibraryHandle(const char* name) override
    {
        LoaderCall call;
        return real_->OpenLibraryHandle(name);
    }
    const char* GetLogFolder() override
    {
        LoaderCall call;
        return real_->GetLogFolder();
    }
    void HookCallSite(void* callInstruction, void* replacement, void** oldCallee) override
    {
        LoaderCall call;
        real_->HookCallSite(callInstruction, replacement, oldCallee);
    }

private:
    AMLInterface* real_;
};

class MeasuredConfig final : public AMLConfig {
public:
    explicit MeasuredConfig(AMLConfig* real)
        : real_(real)
    {
    }
    uint32_t CreateStore() override
    {
        LoaderCall call;
        return real_->CreateStore();
    }
    void LoadStore(uint32_t store, const char* modId) override
    {
        LoaderCall call;
        real_->LoadStore(store, modId);
    }
    void SaveStore(uint32_t store, const char* modId) override
    {
        LoaderCall call;
        real_->SaveStore(store, modId);
    }
    const char* ReadValue(uint32_t store, const char* section, const char* key) override
    {
        LoaderCall call;
        return real_->ReadValue(store, section, key);
    }
    void WriteValue(uint32_t store, const char* section, const char* key, const char* value) override
    {
        LoaderCall call;
        real_->WriteValue(store, section, key, value);
    }

private:
    AMLConfig* real_;
};

void* Allocate(size_t size)
{
    if (countingAllocations && insideLoader == 0) {
        allocationCount.fetch_add(1, std::memory_order_relaxed);
        allocationBytes.fetch_add(static_cast<long>(size), std::memory_order_relaxed);
    }
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

} // namespace

// Counts the C++ allocations of the whole bench program; only those of start-up are reported.
void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

void RunStartupHeapBench()
{
    bench::PrintSection(
        "start-up heap (OnModLoad on the fake loader, the loader's own allocations left out)");
    if (aml == nullptr || cfg->pInterface == nullptr) {
        std::printf("skipped: the fake loader is not in the process\n");
        return;
    }
    char pattern[] = "/tmp/lumenvista-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    const std::string folder = made != nullptr ? std::string(made) + "/" : std::string("./");
    fake_aml::SetLogFolder(folder.c_str());

    static MeasuredLoader loader(aml);
    static MeasuredConfig config(cfg->pInterface);
    aml = &loader;
    cfg->pInterface = &config;

    const long before = HeapInUse();
    countingAllocations = true;
    OnModLoad();
    countingAllocations = false;
    const long modBytes = HeapInUse() - before - loaderHeapBytes;

    // The log stays open; its file goes with the folder.
    if (made != nullptr) std::filesystem::remove_all(folder);

    constexpr long kTarget = 256 * 1024;
    bench::PrintTable({"measure", "value", "target", ""},
        {{"heap in use after OnModLoad, bytes",
             {std::to_string(modBytes), "< " + std::to_string(kTarget),
                 modBytes < kTarget ? "" : "over target"}},
            {"C++ allocations made", {std::to_string(allocationCount.load()), "", ""}},
            {"bytes those asked for", {std::to_string(allocationBytes.load()), "", ""}},
            {"heap the loader took in those calls, bytes", {std::to_string(loaderHeapBytes), "", ""}},
            {"host symbols looked up", {std::to_string(hostSymbolsAnswered), "", ""}}});
}

// Helpers of the game stand-in's tests: the render queue's words read by byte offset as a mod
// reads them, the mod's push and dispatcher rebuilt from those words, and hook-slot swaps made
// the way the loader makes them.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "host_lookups.h"
#include "standin_abi.h"

namespace game_test {

// Byte offsets of the render queue object's words, in the normal build.
inline constexpr uint32_t kQueueMode = 0x258;
inline constexpr uint32_t kQueueCommitLock = 0x259;
inline constexpr uint32_t kQueueMutex = 0x25C;
inline constexpr uint32_t kQueueLimit = 0x264;
inline constexpr uint32_t kQueuePosition = 0x270;
inline constexpr uint32_t kQueueCursor = 0x274;
inline constexpr uint32_t kQueueLastCommand = 0x278;

// Fixed image offsets, in the normal build.
inline constexpr uint32_t kShaderFailureCallSite = 0x1CC760;
inline constexpr uint32_t kFrameShaderCallSite = 0x1BC5DA;
inline constexpr uint32_t kShaderSelectPointer = 0x67632C;
inline constexpr uint32_t kTextureSetUpFunction = 0x195C30;
inline constexpr uint32_t kShadowPassPointer = 0x66F758;

inline void* Symbol(void* library, const char* name) { return dlsym(library, name); }

template <class T> T& At(void* base, uint32_t offset)
{
    return *reinterpret_cast<T*>(static_cast<char*>(base) + offset);
}

// The word stored at an image offset (possibly unaligned).
inline void* StoredWord(uintptr_t imageBase, uint32_t offset)
{
    void* word = nullptr;
    std::memcpy(&word, reinterpret_cast<void*>(imageBase + offset), sizeof word);
    return word;
}

inline void StoreWord(uintptr_t imageBase, uint32_t offset, void* word)
{
    std::memcpy(reinterpret_cast<void*>(imageBase + offset), &word, sizeof word);
}

// Puts `replacement` into the hook slot of `target` and puts the old code back at the end.
class SlotSwap {
public:
    SlotSwap(void* library, void* target, void* replacement)
    {
        auto* slots = static_cast<StandInHookSlot*>(Symbol(library, kHookSlotsSymbol));
        for (; slots != nullptr && slots->target != nullptr; ++slots) {
            if (slots->target == target) slot_ = slots->slot;
        }
        if (slot_ == nullptr) {
            ADD_FAILURE() << "no hook slot for " << target;
            return;
        }
        old_ = *slot_;
        *slot_ = replacement;
    }
    ~SlotSwap()
    {
        if (slot_ != nullptr) *slot_ = old_;
    }
    SlotSwap(const SlotSwap&) = delete;
    SlotSwap& operator=(const SlotSwap&) = delete;

    void* old() const { return old_; }

private:
    void** slot_ = nullptr;
    void* old_ = nullptr;
};

// Swaps a stored callee word of the image region, and back at the end.
class WordSwap {
public:
    WordSwap(uintptr_t imageBase, uint32_t offset, void* replacement)
        : base_(imageBase)
        , offset_(offset)
    {
        old_ = StoredWord(base_, offset_);
        StoreWord(base_, offset_, replacement);
    }
    ~WordSwap() { StoreWord(base_, offset_, old_); }
    WordSwap(const WordSwap&) = delete;
    WordSwap& operator=(const WordSwap&) = delete;

    void* old() const { return old_; }

private:
    uintptr_t base_;
    uint32_t offset_;
    void* old_ = nullptr;
};

// The names the mod looks up in the game, every one of them (the unit tests hold the lists against
// the mod's own table).
inline const std::set<std::string>& LookupTexts()
{
    static const std::set<std::string> texts = [] {
        std::set<std::string> all;
        for (const LookupTable& table : lookups::kTables)
            for (const char* name : table.All()) all.insert(name);
        return all;
    }();
    return texts;
}

// The names a library defines in its dynamic symbol table, read with nm.
inline std::set<std::string> DynamicSymbols(const std::string& nm, const std::string& library)
{
    std::set<std::string> names;
    const std::string command = nm + " -D --defined-only " + library;
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) return names;
    char line[4096];
    while (fgets(line, sizeof line, output) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        const size_t space = text.rfind(' ');
        names.insert(space == std::string::npos ? text : text.substr(space + 1));
    }
    pclose(output);
    return names;
}

} // namespace game_test

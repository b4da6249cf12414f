// Helpers of the tests that run the real libLumenvista.so in the desktop world: a world folder
// per test, the game stand-in's control entries looked up in whichever build was loaded, and the
// loader stand-in's events and the game's trace as plain values.
//
// A library loaded into a process stays there, so each test needs a process of its own: ctest
// runs every test of the program alone (gtest_discover_tests).
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "aml_standin.h"
#include "standin_game.h"
#include "test_support.h"

namespace world_test {

inline constexpr char kLogName[] = "morvek.Lumenvista.log";
inline constexpr char kConfigName[] = "morvek.Lumenvista.ini";

// True when this process has loaded neither a game library nor a mod yet.
inline bool ProcessIsFresh()
{
    void* game = dlopen("libGTASA.so", RTLD_NOW | RTLD_NOLOAD);
    if (game != nullptr) dlclose(game);
    return game == nullptr && AmlStandInModCount() == 0;
}

// The game stand-in's control entries, from the build that the loader stand-in loaded.
struct GameControl {
    void* library = nullptr;
    bool (*Start)(const GameStandInOptions*) = nullptr;
    void (*RunFrames)(int) = nullptr;
    void (*Shutdown)() = nullptr;
    void (*SetScreenSize)(int, int) = nullptr;
    uint32_t (*FrameCount)() = nullptr;
    const uint8_t* (*LastFrame)(int*, int*) = nullptr;
    int (*TraceCount)() = nullptr;
    const GameStandInTraceRecord* (*TraceAt)(int) = nullptr;
    void (*ClearTrace)() = nullptr;
    uint32_t (*ViewportSenderRuns)() = nullptr;
    uint32_t (*ViewportHandlerRuns)() = nullptr;
    // The game's own RQRenderTarget::Viewport, through its hook slot like every caller in the game.
    void (*Viewport)(int, int, unsigned int, unsigned int) = nullptr;

    bool Bind(const char* path)
    {
        library = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
        if (library == nullptr) return false;
        dlclose(library); // the loader stand-in keeps its own reference
        return Find(Start, "GameStandInStart") && Find(RunFrames, "GameStandInRunFrames") &&
            Find(Shutdown, "GameStandInShutdown") && Find(SetScreenSize, "GameStandInSetScreenSize") &&
            Find(FrameCount, "GameStandInFrameCount") && Find(LastFrame, "GameStandInLastFrame") &&
            Find(TraceCount, "GameStandInTraceCount") && Find(TraceAt, "GameStandInTraceAt") &&
            Find(ClearTrace, "GameStandInClearTrace") &&
            Find(ViewportSenderRuns, "GameStandInViewportSenderRuns") &&
            Find(ViewportHandlerRuns, "GameStandInViewportHandlerRuns") &&
            Find(Viewport, "_ZN14RQRenderTarget8ViewportEiijj");
    }

    void* Symbol(const char* name) const { return dlsym(library, name); }

    uintptr_t ImageBase() const { return *static_cast<const uintptr_t*>(Symbol("__aml_image_base")); }

    std::vector<GameStandInTraceRecord> Trace() const
    {
        std::vector<GameStandInTraceRecord> records;
        for (int i = 0; i < TraceCount(); ++i) records.push_back(*TraceAt(i));
        return records;
    }

private:
    template <class Fn> bool Find(Fn& out, const char* name)
    {
        out = reinterpret_cast<Fn>(dlsym(library, name));
        return out != nullptr;
    }
};

// A fresh folder laid out as a player's install: mods/ with the mod, data/shaders/ with the
// shader pack, log/ and config/.
class World {
public:
    World()
    {
        namespace fs = std::filesystem;
        fs::create_directories(mods);
        fs::create_directories(data + "shaders");
        fs::create_directories(log);
        fs::create_directories(config);
        fs::create_symlink(LV_MOD, mods + "libLumenvista.so");
        for (const fs::directory_entry& entry : fs::directory_iterator(LV_SHADERS)) {
            if (entry.path().extension() == ".glsl")
                fs::create_symlink(entry.path(), data + "shaders/" + entry.path().filename().string());
        }
    }

    // Loads the game library (once per process) and, when asked, the mods folder.
    bool Load(const char* gameLibrary, bool withMod = true)
    {
        const AmlStandInOptions options{
            gameLibrary, withMod ? mods.c_str() : nullptr, data.c_str(), log.c_str(), config.c_str()};
        return AmlStandInLoad(&options) && game.Bind(gameLibrary);
    }

    std::string LogText() const { return test::ReadFile(log + kLogName); }
    std::string ConfigPath() const { return config + kConfigName; }

    test::Folder folder;
    const std::string mods = folder / "mods/";
    const std::string data = folder / "data/";
    const std::string log = folder / "log/";
    const std::string config = folder / "config/";
    GameControl game;
};

// One event of the loader stand-in, with its name copied out.
struct Event {
    int kind;
    std::string name;
    const void* address;
    const void* replacement;
};

inline std::vector<Event> Events()
{
    std::vector<Event> events;
    for (int i = 0; i < AmlStandInEventCount(); ++i) {
        const AmlStandInEventRecord* record = AmlStandInEvent(i);
        events.push_back({record->kind, record->name != nullptr ? record->name : "", record->address,
            record->replacement});
    }
    return events;
}

inline bool IsHook(const Event& event)
{
    return event.kind == AmlStandInHookFunction || event.kind == AmlStandInHookPointer ||
        event.kind == AmlStandInHookCallSite;
}

inline int CountOf(const std::vector<Event>& events, int kind)
{
    int count = 0;
    for (const Event& event : events) count += event.kind == kind ? 1 : 0;
    return count;
}

// The mod's functions by their offset in its file, from its symbol table (read with nm), so that
// a hook's replacement can be named.
class ModFunctions {
public:
    ModFunctions()
    {
        const std::string command = std::string(LV_NM) + " --defined-only -C " + LV_MOD;
        FILE* output = popen(command.c_str(), "r");
        if (output == nullptr) return;
        char line[4096];
        while (fgets(line, sizeof line, output) != nullptr) {
            unsigned long offset = 0;
            char type = 0;
            int nameAt = 0;
            if (sscanf(line, "%lx %c %n", &offset, &type, &nameAt) < 2 || (type != 't' && type != 'T'))
                continue;
            std::string name(line + nameAt);
            name = name.substr(0, name.find_first_of("(\n"));
            names_.emplace(static_cast<uintptr_t>(offset), name);
        }
        pclose(output);
    }

    // The function at `address` in the loaded mod, or "?" when it is none of the mod's.
    std::string NameOf(const void* address) const
    {
        Dl_info info{};
        if (address == nullptr || dladdr(address, &info) == 0 ||
            std::string(info.dli_fname).find("libLumenvista.so") == std::string::npos)
            return "?";
        const auto found =
            names_.find(reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(info.dli_fbase));
        return found != names_.end() ? found->second : "?";
    }

private:
    std::map<uintptr_t, std::string> names_;
};

// The mod's Viewport packets (command 29, type 0) of a trace.
inline std::vector<GameStandInTraceRecord> ViewportPackets(const std::vector<GameStandInTraceRecord>& trace)
{
    std::vector<GameStandInTraceRecord> packets;
    for (const GameStandInTraceRecord& record : trace) {
        if (record.command == 29 && record.payloadWords == 6 && record.payload[0] == 0)
            packets.push_back(record);
    }
    return packets;
}

struct ViewportCall {
    int x, y, width, height;
};

// Each call answered by exactly one packet 29 whose words are 0, x, y, width, height, 0, in order,
// and the GL viewport after the packet is what it asked for.
inline void ExpectViewportPackets(
    const std::vector<GameStandInTraceRecord>& trace, const std::vector<ViewportCall>& calls)
{
    const std::vector<GameStandInTraceRecord> packets = ViewportPackets(trace);
    ASSERT_EQ(packets.size(), calls.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        const ViewportCall& call = calls[i];
        const std::vector<int32_t> words(packets[i].payload, packets[i].payload + 6);
        EXPECT_EQ(words, (std::vector<int32_t>{0, call.x, call.y, call.width, call.height, 0}))
            << "call " << i;
        const std::vector<int32_t> viewport(packets[i].viewport, packets[i].viewport + 4);
        EXPECT_EQ(viewport, (std::vector<int32_t>{call.x, call.y, call.width, call.height})) << "call " << i;
    }
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace world_test

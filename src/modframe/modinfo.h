// The mod's identity record and the globals that the loader reads by name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "modframe/export.h"

class AMLInterface;
class AMLConfig;

class LV_EXPORT ModInfo {
public:
    ModInfo(const char* id, const char* name, const char* version, const char* author);

    char idText[48];
    char nameText[48];
    char versionText[24];
    char authorText[48];
    uint16_t versionParts[4];
};

// The loader reads the record directly, so its layout is fixed.
static_assert(sizeof(ModInfo) == 176);
static_assert(offsetof(ModInfo, idText) == 0);
static_assert(offsetof(ModInfo, nameText) == 48);
static_assert(offsetof(ModInfo, versionText) == 96);
static_assert(offsetof(ModInfo, authorText) == 120);
static_assert(offsetof(ModInfo, versionParts) == 168);

extern "C" {
LV_EXPORT extern ModInfo* modinfo;
LV_EXPORT extern AMLInterface* aml;
LV_EXPORT extern AMLConfig* icfg;
LV_EXPORT extern uintptr_t pGame;
LV_EXPORT extern void* hGame;

LV_EXPORT ModInfo* __GetModInfo();
LV_EXPORT uint32_t timeGetTime();
LV_EXPORT void OnModLoad();
}

inline constexpr const char kModId[] = "morvek.Lumenvista";
inline constexpr const char kHostLibrary[] = "libGTASA.so";

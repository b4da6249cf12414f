// The mod's handle on the loader's configuration store, and one bound setting. Both classes and
// all their operations are exported: their field orders and parameter lists are part of the
// library's interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "modframe/export.h"

class AMLConfig;
class ConfigEntry;

// Four 8-bit channels in one 32-bit word, red in the low byte.
struct rgba_t {
    uint8_t r, g, b, a;
};
static_assert(sizeof(rgba_t) == 4);

class LV_EXPORT Config {
public:
    explicit Config(const char* modId);

    void Init();
    void Save();

    // Key first, default second, section last. Null while the store is not initialised.
    ConfigEntry* Bind(const char* key, const char* defaultValue, const char* section);
    ConfigEntry* Bind(const char* key, int defaultValue, const char* section);
    ConfigEntry* Bind(const char* key, float defaultValue, const char* section);
    ConfigEntry* Bind(const char* key, bool defaultValue, const char* section);
    ConfigEntry* Bind(const char* key, rgba_t defaultValue, const char* section);

    const char* GetString(const char* key, const char* defaultValue, const char* section);
    int GetInt(const char* key, int defaultValue, const char* section);
    float GetFloat(const char* key, float defaultValue, const char* section);
    bool GetBool(const char* key, bool defaultValue, const char* section);
    rgba_t GetColor(const char* key, rgba_t defaultValue, const char* section);

    bool bInitialized;
    bool bChanged;
    const char* szModId;
    uint32_t hStore;
    AMLConfig* pInterface;

    static ConfigEntry* pLastEntry;
};

class LV_EXPORT ConfigEntry {
public:
    void SetString(const char* value);
    void SetInt(int value);
    void SetFloat(float value);
    void SetBool(bool value);
    void SetColor(rgba_t value, bool asFraction);
    rgba_t ParseColor();
    void GetString(char* buffer, unsigned int size);

    Config* pOwner;
    bool bLoaded;
    bool bChangedFromDefault;
    char szSection[64];
    char szKey[64];
    float fValue;
    int32_t nValue;
    char szValue[384];
    char szDefault[384];
};

// The setters' rule for an unchanged value, for callers that apply every value every frame and
// skip the call when nothing changed.
inline bool HoldsInt(const ConfigEntry& entry, int value) { return entry.bLoaded && entry.nValue == value; }
inline bool HoldsFloat(const ConfigEntry& entry, float value)
{
    return entry.bLoaded && entry.fValue == value;
}
inline bool HoldsBool(const ConfigEntry& entry, bool value)
{
    return entry.bLoaded && entry.nValue == (value ? 1 : 0);
}

// The mod's one store, under its mod id; the loader and other mods read it by name.
extern "C" LV_EXPORT Config* cfg;

#if UINTPTR_MAX == 0xFFFFFFFFu
// The 32-bit layouts that the phone's loader and other mods see.
static_assert(offsetof(Config, bInitialized) == 0);
static_assert(offsetof(Config, bChanged) == 1);
static_assert(offsetof(Config, szModId) == 4);
static_assert(offsetof(Config, hStore) == 8);
static_assert(offsetof(Config, pInterface) == 12);
static_assert(sizeof(Config) == 16);

static_assert(offsetof(ConfigEntry, pOwner) == 0);
static_assert(offsetof(ConfigEntry, bLoaded) == 4);
static_assert(offsetof(ConfigEntry, bChangedFromDefault) == 5);
static_assert(offsetof(ConfigEntry, szSection) == 6);
static_assert(offsetof(ConfigEntry, szKey) == 70);
static_assert(offsetof(ConfigEntry, fValue) == 136);
static_assert(offsetof(ConfigEntry, nValue) == 140);
static_assert(offsetof(ConfigEntry, szValue) == 144);
static_assert(offsetof(ConfigEntry, szDefault) == 528);
static_assert(sizeof(ConfigEntry) == 912);
#endif

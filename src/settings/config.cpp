// The config store over the loader's configuration interface, and the bound settings it makes.
#include "settings/config.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "modframe/aml.h"
#include "modframe/modinfo.h"

ConfigEntry* Config::pLastEntry = nullptr;

// The one store, made during static initialisation after the loader interface (modframe's source
// is linked first): it fetches its own interface and loads the stored settings.
namespace {
Config configStore(kModId);
} // namespace
Config* cfg = &configStore;

namespace {

// Value texts keep their last two bytes zero, so at most 382 characters.
constexpr size_t kValueChars = sizeof(ConfigEntry::szValue) - 2;
constexpr size_t kValueBuffer = kValueChars + 1;

void CopyCut(char* dest, size_t maxChars, const char* text)
{
    const size_t length = strnlen(text, maxChars);
    memmove(dest, text, length);
    dest[length] = '\0';
}

// A plain conversion is undefined for NaN and out-of-range values; this gives what the phone's
// conversion instruction gives: saturation, and 0 for NaN.
int32_t TruncateToInt(float x)
{
    if (std::isnan(x)) return 0;
    if (x >= 2147483648.0f) return INT32_MAX;
    if (x <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(x);
}

uint32_t PackColor(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

uint32_t PackColor(rgba_t colour) { return PackColor(colour.r, colour.g, colour.b, colour.a); }

rgba_t UnpackColor(uint32_t packed)
{
    return {static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8),
        static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 24)};
}

void FormatColor(char* dest, size_t size, rgba_t colour)
{
    snprintf(dest, size, "%d %d %d %d", colour.r, colour.g, colour.b, colour.a);
}

bool InByteRange(const int* values, int count)
{
    for (int i = 0; i < count; ++i) {
        if (values[i] < 0 || values[i] > 255) return false;
    }
    return true;
}

bool InUnitRange(const float* values, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!(values[i] >= 0.0f && values[i] <= 1.0f)) return false;
    }
    return true;
}

// The colour a text denotes, integer form first, then fraction form; false when it is neither.
bool ReadColorText(const char* text, uint32_t* packed)
{
    int whole[4] = {};
    const int ints = sscanf(text, "%d %d %d %d", &whole[0], &whole[1], &whole[2], &whole[3]);
    if (ints == 4 && InByteRange(whole, 4)) {
        *packed = PackColor(whole[0], whole[1], whole[2], whole[3]);
        return true;
    }
    if (ints == 3 && InByteRange(whole, 3)) {
        *packed = PackColor(whole[0], whole[1], whole[2], 255);
        return true;
    }
    float fractions[4] = {};
    const int floats =
        sscanf(text, "%f %f %f %f", &fractions[0], &fractions[1], &fractions[2], &fractions[3]);
    if ((floats != 4 && floats != 3) || !InUnitRange(fractions, floats)) return false;
    uint32_t channels[4] = {0, 0, 0, 255};
    for (int i = 0; i < floats; ++i) channels[i] = static_cast<uint32_t>(fractions[i] * 255.0f);
    *packed = PackColor(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

// Readers on the render thread take these words whole.
void StoreNumbers(ConfigEntry* entry, float floatValue, int32_t intValue)
{
    __atomic_store(&entry->fValue, &floatValue, __ATOMIC_RELAXED);
    __atomic_store_n(&entry->nValue, intValue, __ATOMIC_RELAXED);
}

void WriteEntry(ConfigEntry* entry)
{
    Config* owner = entry->pOwner;
    entry->bLoaded = true;
    owner->bChanged = true;
    if (owner->pInterface == nullptr) return;
    owner->pInterface->WriteValue(owner->hStore, entry->szSection, entry->szKey, entry->szValue);
}

void TakeText(ConfigEntry* entry, const char* text)
{
    CopyCut(entry->szValue, kValueChars, text);
    StoreNumbers(entry, static_cast<float>(atof(entry->szValue)), atoi(entry->szValue));
    WriteEntry(entry);
}

void StoreInt(ConfigEntry* entry, int value)
{
    StoreNumbers(entry, static_cast<float>(value), value);
    snprintf(entry->szValue, kValueBuffer, "%d", value);
    WriteEntry(entry);
}

void StoreFloat(ConfigEntry* entry, float value)
{
    StoreNumbers(entry, value, TruncateToInt(value));
    snprintf(entry->szValue, kValueBuffer, "%f", static_cast<double>(value));
    WriteEntry(entry);
}

void StoreBool(ConfigEntry* entry, bool value)
{
    StoreNumbers(entry, value ? 1.0f : 0.0f, value ? 1 : 0);
    CopyCut(entry->szValue, kValueChars, value ? "1" : "0");
    WriteEntry(entry);
}

// Fills a zeroed entry's names; the caller writes its default text.
void StartEntry(ConfigEntry* entry, Config* owner, const char* section, const char* key)
{
    entry->pOwner = owner;
    CopyCut(entry->szSection, sizeof entry->szSection - 1, section);
    CopyCut(entry->szKey, sizeof entry->szKey - 1, key);
}

// Takes a non-empty stored text without leaving the store marked unsaved by it; `decide` sets
// bChangedFromDefault from the loaded entry.
template <typename Decide> void LoadStored(ConfigEntry* entry, const char* stored, Decide decide)
{
    Config* owner = entry->pOwner;
    const bool wasChanged = owner->bChanged;
    TakeText(entry, stored);
    entry->bChangedFromDefault = decide(entry);
    owner->bChanged = wasChanged;
}

// A missing key was filled in by the binding, or a change was left unsaved: save it now.
void SaveAfterBind(Config* owner)
{
    if (owner->bInitialized && owner->bChanged) {
        owner->bChanged = false;
        owner->pInterface->SaveStore(owner->hStore, owner->szModId);
    }
}

ConfigEntry* FinishBind(ConfigEntry* entry)
{
    SaveAfterBind(entry->pOwner);
    Config::pLastEntry = entry;
    return entry;
}

// Binding steps shared by Bind and GetColor, on a zeroed entry.
void BindColor(ConfigEntry* entry, Config* owner, const char* key, rgba_t defaultValue, const char* section)
{
    StartEntry(entry, owner, section, key);
    FormatColor(entry->szDefault, sizeof entry->szDefault, defaultValue);
    const char* stored = owner->pInterface->ReadValue(owner->hStore, section, key);
    if (stored[0] == '\0') {
        TakeText(entry, entry->szDefault);
    } else {
        // nValue holds only atoi of the text here, so the colour the text denotes is compared;
        // a text that is no colour counts as changed.
        LoadStored(entry, stored, [defaultValue](const ConfigEntry* e) {
            uint32_t packed = 0;
            return !ReadColorText(e->szValue, &packed) || packed != PackColor(defaultValue);
        });
    }
    SaveAfterBind(owner);
}

// Writes a default for a missing key and saves it at once, as a binding does.
void FillMissing(Config* owner, const char* section, const char* key, const char* text)
{
    owner->bChanged = true;
    owner->pInterface->WriteValue(owner->hStore, section, key, text);
    SaveAfterBind(owner);
}

} // namespace

Config::Config(const char* modId)
    : bInitialized(false)
    , bChanged(false)
    , szModId(modId)
    , hStore(0)
    , pInterface(static_cast<AMLConfig*>(GetLoaderInterface("AMLConfig")))
{
    // Without the loader's interface the store stays uninitialised: no entries, empty reads.
    if (pInterface == nullptr) return;
    hStore = pInterface->CreateStore();
    bInitialized = true;
    pInterface->LoadStore(hStore, szModId);
}

void Config::Init()
{
    if (bInitialized || pInterface == nullptr) return;
    bInitialized = true;
    pInterface->LoadStore(hStore, szModId);
}

void Config::Save()
{
    if (!bInitialized || !bChanged || pInterface == nullptr) return;
    bChanged = false;
    pInterface->SaveStore(hStore, szModId);
}

namespace {

// The steps every binding of a number, a toggle or a text shares, on a new entry: its names, its
// default text, then either the default taken (`storeDefault`, the key being missing) or the
// stored text loaded, with `differs` deciding bChangedFromDefault from the stored text and the
// loaded entry.
template <typename StoreDefault, typename Differs>
ConfigEntry* BindEntry(Config* owner, const char* section, const char* key, const char* defaultText,
    StoreDefault storeDefault, Differs differs)
{
    ConfigEntry* entry = new ConfigEntry();
    StartEntry(entry, owner, section, key);
    CopyCut(entry->szDefault, sizeof entry->szDefault - 1, defaultText);
    const char* stored = owner->pInterface->ReadValue(owner->hStore, section, key);
    if (stored[0] == '\0') {
        storeDefault(entry);
    } else {
        // Decided before the text is written back, which may replace the store's own copy.
        const bool textDiffers = strcmp(stored, defaultText) != 0;
        LoadStored(entry, stored, [&](const ConfigEntry* loaded) { return differs(textDiffers, loaded); });
    }
    return FinishBind(entry);
}

} // namespace

ConfigEntry* Config::Bind(const char* key, const char* defaultValue, const char* section)
{
    if (!bInitialized) return nullptr;
    return BindEntry(
        this, section, key, defaultValue, [](ConfigEntry* entry) { TakeText(entry, entry->szDefault); },
        [](bool textDiffers, const ConfigEntry*) { return textDiffers; });
}

ConfigEntry* Config::Bind(const char* key, int defaultValue, const char* section)
{
    if (!bInitialized) return nullptr;
    char text[sizeof ConfigEntry::szDefault];
    snprintf(text, sizeof text, "%d", defaultValue);
    return BindEntry(
        this, section, key, text, [defaultValue](ConfigEntry* entry) { StoreInt(entry, defaultValue); },
        [defaultValue](bool, const ConfigEntry* e) { return e->nValue != defaultValue; });
}

ConfigEntry* Config::Bind(const char* key, float defaultValue, const char* section)
{
    if (!bInitialized) return nullptr;
    char text[sizeof ConfigEntry::szDefault];
    snprintf(text, sizeof text, "%f", static_cast<double>(defaultValue));
    // Written as a negated equality so that a NaN on either side counts as different.
    return BindEntry(
        this, section, key, text, [defaultValue](ConfigEntry* entry) { StoreFloat(entry, defaultValue); },
        [defaultValue](bool, const ConfigEntry* e) { return !(e->fValue == defaultValue); });
}

ConfigEntry* Config::Bind(const char* key, bool defaultValue, const char* section)
{
    if (!bInitialized) return nullptr;
    return BindEntry(
        this, section, key, defaultValue ? "1" : "0",
        [defaultValue](ConfigEntry* entry) { StoreBool(entry, defaultValue); },
        [defaultValue](bool, const ConfigEntry* e) { return (e->nValue != 0) != defaultValue; });
}

ConfigEntry* Config::Bind(const char* key, rgba_t defaultValue, const char* section)
{
    if (!bInitialized) return nullptr;
    ConfigEntry* entry = new ConfigEntry();
    BindColor(entry, this, key, defaultValue, section);
    pLastEntry = entry;
    return entry;
}

const char* Config::GetString(const char* key, const char* defaultValue, const char* section)
{
    if (!bInitialized) return nullptr;
    const char* stored = pInterface->ReadValue(hStore, section, key);
    if (stored[0] != '\0') return stored;
    FillMissing(this, section, key, defaultValue);
    return defaultValue;
}

int Config::GetInt(const char* key, int defaultValue, const char* section)
{
    if (!bInitialized) return 0;
    const char* stored = pInterface->ReadValue(hStore, section, key);
    if (stored[0] != '\0') return atoi(stored);
    char text[16];
    snprintf(text, sizeof text, "%d", defaultValue);
    FillMissing(this, section, key, text);
    return defaultValue;
}

float Config::GetFloat(const char* key, float defaultValue, const char* section)
{
    if (!bInitialized) return 0.0f;
    const char* stored = pInterface->ReadValue(hStore, section, key);
    if (stored[0] != '\0') return static_cast<float>(atof(stored));
    char text[24];
    snprintf(text, sizeof text, "%f", static_cast<double>(defaultValue));
    FillMissing(this, section, key, text);
    return defaultValue;
}

bool Config::GetBool(const char* key, bool defaultValue, const char* section)
{
    if (!bInitialized) return false;
    const char* stored = pInterface->ReadValue(hStore, section, key);
    if (stored[0] != '\0') return atoi(stored) != 0;
    FillMissing(this, section, key, defaultValue ? "1" : "0");
    return defaultValue;
}

rgba_t Config::GetColor(const char* key, rgba_t defaultValue, const char* section)
{
    if (!bInitialized) return {0, 0, 0, 0};
    ConfigEntry entry{};
    BindColor(&entry, this, key, defaultValue, section);
    return entry.ParseColor();
}

void ConfigEntry::SetString(const char* value)
{
    if (bLoaded && strcmp(value, szValue) == 0) return;
    TakeText(this, value);
}

void ConfigEntry::SetInt(int value)
{
    if (HoldsInt(*this, value)) return;
    StoreInt(this, value);
}

void ConfigEntry::SetFloat(float value)
{
    if (HoldsFloat(*this, value)) return;
    StoreFloat(this, value);
}

void ConfigEntry::SetBool(bool value)
{
    if (HoldsBool(*this, value)) return;
    StoreBool(this, value);
}

void ConfigEntry::SetColor(rgba_t value, bool asFraction)
{
    if (asFraction) {
        snprintf(szValue, kValueBuffer, "%.3f %.3f %.3f %.3f", static_cast<double>(value.r / 255.0f),
            static_cast<double>(value.g / 255.0f), static_cast<double>(value.b / 255.0f),
            static_cast<double>(value.a / 255.0f));
    } else {
        FormatColor(szValue, kValueBuffer, value);
    }
    // The numbers carry the red channel only; colour readers use ParseColor.
    StoreNumbers(this, static_cast<float>(value.r), value.r);
    WriteEntry(this);
}

rgba_t ConfigEntry::ParseColor()
{
    uint32_t packed = 0;
    if (ReadColorText(szValue, &packed))
        __atomic_store_n(&nValue, static_cast<int32_t>(packed), __ATOMIC_RELAXED);
    return UnpackColor(static_cast<uint32_t>(nValue));
}

void ConfigEntry::GetString(char* buffer, unsigned int size)
{
    if (size == 0) return;
    CopyCut(buffer, size - 1, szValue);
}

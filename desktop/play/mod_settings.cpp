#include "mod_settings.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The leading fields of the loader's Config class, in the order its interface fixes.
struct ExportedConfig {
    bool initialized;
    bool changed;
    const char* modId;
};

ExportedConfig* config = nullptr;
// Config::Save(): a member function, which this ABI (i386 and ARM, Itanium C++) calls with the
// object as its first argument.
void (*save)(ExportedConfig*) = nullptr;

const EffectSetting* table = nullptr;
void (*setBool)(ConfigEntry*, bool) = nullptr;
void (*setInt)(ConfigEntry*, int) = nullptr;
void (*setFloat)(ConfigEntry*, float) = nullptr;

// The address of the loaded library's symbol `name` from the file's own symbol table, which holds
// the names it does not export too; null when the file has none.
const void* LocalSymbol(void* library, const fs::path& file, const char* name)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    link_map* map = nullptr;
    if (bytes.size() < sizeof(ElfW(Ehdr)) || dlinfo(library, RTLD_DI_LINKMAP, &map) != 0) return nullptr;
    const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(bytes.data());
    if (memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
        header->e_shoff + header->e_shnum * sizeof(ElfW(Shdr)) > bytes.size())
        return nullptr;
    const auto* sections = reinterpret_cast<const ElfW(Shdr)*>(bytes.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        const ElfW(Shdr)& symbols = sections[i];
        if (symbols.sh_type != SHT_SYMTAB || symbols.sh_link >= header->e_shnum) continue;
        const ElfW(Shdr)& names = sections[symbols.sh_link];
        if (symbols.sh_offset + symbols.sh_size > bytes.size() ||
            names.sh_offset + names.sh_size > bytes.size())
            continue;
        const auto* symbol = reinterpret_cast<const ElfW(Sym)*>(bytes.data() + symbols.sh_offset);
        for (size_t n = 0; n < symbols.sh_size / sizeof(ElfW(Sym)); ++n) {
            if (symbol[n].st_name < names.sh_size &&
                strncmp(bytes.data() + names.sh_offset + symbol[n].st_name, name,
                    names.sh_size - symbol[n].st_name) == 0)
                return reinterpret_cast<const char*>(map->l_addr) + symbol[n].st_value;
        }
    }
    return nullptr;
}

// The table, when every one of its entries is bound and bears its section and key.
const EffectSetting* CheckedTable(const void* found)
{
    const auto* settings = static_cast<const EffectSetting*>(found);
    if (settings == nullptr) return nullptr;
    for (int i = 0; i < kEffectSettingCount; ++i) {
        const ConfigEntry* entry = settings[i].entry != nullptr ? *settings[i].entry : nullptr;
        if (entry == nullptr || strcmp(entry->szSection, settings[i].def.section) != 0 ||
            strcmp(entry->szKey, settings[i].def.key) != 0)
            return nullptr;
    }
    return settings;
}

void FindSettingTable(void* mod, const fs::path& file)
{
    setBool = reinterpret_cast<void (*)(ConfigEntry*, bool)>(dlsym(mod, "_ZN11ConfigEntry7SetBoolEb"));
    setInt = reinterpret_cast<void (*)(ConfigEntry*, int)>(dlsym(mod, "_ZN11ConfigEntry6SetIntEi"));
    setFloat = reinterpret_cast<void (*)(ConfigEntry*, float)>(dlsym(mod, "_ZN11ConfigEntry8SetFloatEf"));
    if (setBool != nullptr && setInt != nullptr && setFloat != nullptr)
        table = CheckedTable(LocalSymbol(mod, file, "EffectSettingTable"));
}

} // namespace

bool FindModSettings(const std::string& modsFolder, const char* modId)
{
    std::error_code code;
    for (const auto& entry : fs::directory_iterator(modsFolder, code)) {
        if (entry.path().extension() != ".so") continue;
        void* mod = dlopen(entry.path().c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (mod == nullptr) continue;
        // `cfg` points to the mod's Config.
        auto* const* pointer = static_cast<ExportedConfig* const*>(dlsym(mod, "cfg"));
        ExportedConfig* found = pointer != nullptr ? *pointer : nullptr;
        void* saver = dlsym(mod, "_ZN6Config4SaveEv");
        // The handle stays open: the mod stays loaded for good anyway.
        if (found != nullptr && saver != nullptr && found->modId != nullptr &&
            strcmp(found->modId, modId) == 0) {
            config = found;
            save = reinterpret_cast<void (*)(ExportedConfig*)>(saver);
            FindSettingTable(mod, entry.path());
            return true;
        }
    }
    return false;
}

bool ModSettingsChanged() { return config != nullptr && config->initialized && config->changed; }

void SaveModSettings()
{
    if (config != nullptr) save(config);
}

bool ModSettingsSeen() { return table != nullptr; }

const SettingDef& ModSettingDef(int index) { return table[index].def; }

float ReadModSetting(int index)
{
    if (table == nullptr) return 0;
    const ConfigEntry* entry = *table[index].entry;
    switch (table[index].def.kind) {
    case SettingKind::Bool:
        return ReadSwitch(entry) ? 1.0f : 0.0f;
    case SettingKind::Int:
        return static_cast<float>(ReadInt(entry));
    case SettingKind::Float:
        break;
    }
    return ReadFloat(entry);
}

void WriteModSetting(int index, float value)
{
    if (table == nullptr) return;
    ConfigEntry* entry = *table[index].entry;
    switch (table[index].def.kind) {
    case SettingKind::Bool:
        setBool(entry, value != 0);
        break;
    case SettingKind::Int:
        setInt(entry, static_cast<int>(std::lround(value)));
        break;
    case SettingKind::Float:
        setFloat(entry, value);
        break;
    }
}

#include "mod_settings.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <system_error>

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

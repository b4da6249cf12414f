/*
 * Finds an already loaded shared library by the mod id it exports, then resolves names in it that
 * dlsym cannot reach. FindModLibrary fills a ModLibrary with handle, path and config, and
 * LocalSymbol works from that result: it reads the file from disk for the symbol table and asks
 * the handle for the load address.
 */
#include "mod_library.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

bool FindModLibrary(const std::string& modsFolder, const char* modId, ModLibrary& found)
{
    std::error_code code;
    for (const auto& entry : fs::directory_iterator(modsFolder, code)) {
        if (entry.path().extension() != ".so") continue;
        // RTLD_NOLOAD gives a handle only for a library already in the process, so the search
        // itself loads nothing.
        void* mod = dlopen(entry.path().c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (mod == nullptr) continue;
        // dlsym gives the address of the variable `cfg`, which is itself a pointer, hence the
        // second dereference.
        auto* const* pointer = static_cast<ExportedConfig* const*>(dlsym(mod, "cfg"));
        ExportedConfig* config = pointer != nullptr ? *pointer : nullptr;
        if (config != nullptr && config->modId != nullptr && strcmp(config->modId, modId) == 0) {
            found = ModLibrary{mod, entry.path().string(), config};
            return true;
        }
    }
    return false;
}

const void* LocalSymbol(const ModLibrary& library, const char* name)
{
    // A file that cannot be opened leaves `bytes` empty, which the size check below turns into
    // null.
    std::ifstream in(library.file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    link_map* map = nullptr;
    if (bytes.size() < sizeof(ElfW(Ehdr)) || dlinfo(library.handle, RTLD_DI_LINKMAP, &map) != 0)
        return nullptr;
    const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(bytes.data());
    if (memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
        header->e_shoff + header->e_shnum * sizeof(ElfW(Shdr)) > bytes.size())
        return nullptr;
    const auto* sections = reinterpret_cast<const ElfW(Shdr)*>(bytes.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        const ElfW(Shdr)& symbols = sections[i];
        if (symbols.sh_type != SHT_SYMTAB || symbols.sh_link >= header->e_shnum) continue;
        // A symbol table's sh_link is the index of the section that holds its names.
        const ElfW(Shdr)& names = sections[symbols.sh_link];
        if (symbols.sh_offset + symbols.sh_size > bytes.size() ||
            names.sh_offset + names.sh_size > bytes.size())
            continue;
        const auto* symbol = reinterpret_cast<const ElfW(Sym)*>(bytes.data() + symbols.sh_offset);
        for (size_t n = 0; n < symbols.sh_size / sizeof(ElfW(Sym)); ++n) {
            // The length limit keeps the comparison inside the name section. st_value counts from
            // the load base: base 0xB4000000 and value 0x1234 give 0xB4001234.
            if (symbol[n].st_name < names.sh_size &&
                strncmp(bytes.data() + names.sh_offset + symbol[n].st_name, name,
                    names.sh_size - symbol[n].st_name) == 0)
                return reinterpret_cast<const char*>(map->l_addr) + symbol[n].st_value;
        }
    }
    return nullptr;
}

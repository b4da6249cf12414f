// lumenvista-preview: starts the desktop world. Loads the game stand-in and the mods through the
// loader stand-in (libAML.so, linked in, so it is in the process before any mod asks for it) and
// says what was loaded.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "aml_standin.h"
#include "modframe/aml.h"

namespace fs = std::filesystem;

namespace {

constexpr const char kUsage[] =
    "usage: lumenvista-preview [--game PATH | --no-game] [--mods DIR] [--data DIR] [--log DIR] "
    "[--config DIR]\n";

struct Options {
    std::string game, mods, data, log, config;
};

// The world folder is where the executable sits, beside libAML.so; outputs go to ./out.
Options Defaults()
{
    std::error_code error;
    const fs::path world = fs::read_symlink("/proc/self/exe", error).parent_path();
    Options options;
    // The game stand-in is optional until it exists; --no-game says so explicitly.
    if (fs::exists(world / "libGTASA.so", error)) options.game = (world / "libGTASA.so").string();
    options.mods = (world / "mods").string();
    options.data = (world / "data").string();
    options.log = "out";
    options.config = "out";
    return options;
}

// Where the value of a "--name VALUE" option goes; null for a name that is not an option.
std::string* ValueOf(const char* name, Options& options)
{
    if (strcmp(name, "--game") == 0) return &options.game;
    if (strcmp(name, "--mods") == 0) return &options.mods;
    if (strcmp(name, "--data") == 0) return &options.data;
    if (strcmp(name, "--log") == 0) return &options.log;
    if (strcmp(name, "--config") == 0) return &options.config;
    return nullptr;
}

bool ParseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const char* name = argv[i];
        if (strcmp(name, "--no-game") == 0) {
            options.game.clear();
            continue;
        }
        std::string* value = ValueOf(name, options);
        if (value == nullptr) {
            fprintf(stderr, "lumenvista-preview: unknown option %s\n", name);
            return false;
        }
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            fprintf(stderr, "lumenvista-preview: %s needs a value\n", name);
            return false;
        }
        *value = argv[++i];
    }
    return true;
}

// The mods write their log and config at once, so both folders must exist before loading.
bool MakeFolder(const std::string& folder, const char* role)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (!error) return true;
    fprintf(stderr, "lumenvista-preview: cannot create the %s folder %s: %s\n", role, folder.c_str(),
        error.message().c_str());
    return false;
}

void PrintMod(const StandInModInfo& mod)
{
    const uint16_t* v = mod.versionParts;
    printf("mod %.48s: name \"%.48s\", version \"%.24s\" (%u.%u.%u.%u), author \"%.48s\"\n", mod.id, mod.name,
        mod.version, v[0], v[1], v[2], v[3], mod.author);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(kUsage, stdout);
        return 0;
    }
    Options options = Defaults();
    if (!ParseArguments(argc, argv, options)) {
        fputs(kUsage, stderr);
        return 2;
    }
    if (!MakeFolder(options.log, "log") || !MakeFolder(options.config, "config")) return 1;

    printf("game library: %s\n", options.game.empty() ? "none" : options.game.c_str());
    printf("mods folder: %s\n", options.mods.c_str());
    const AmlStandInOptions load{options.game.c_str(), options.mods.c_str(), options.data.c_str(),
        options.log.c_str(), options.config.c_str()};
    const bool loaded = AmlStandInLoad(&load);

    for (int i = 0; i < AmlStandInModCount(); ++i) PrintMod(*AmlStandInMod(i));
    // As the mods see it, so the path printed is the one their logs are in.
    auto* loader = static_cast<AMLInterface*>(GetInterface("AMLInterface"));
    printf("log folder: %s\n", loader->GetLogFolder());
    if (!loaded) {
        fprintf(stderr, "lumenvista-preview: loading failed (see the messages above)\n");
        return 1;
    }
    return 0;
}

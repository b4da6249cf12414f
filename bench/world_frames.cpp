// One run of the desktop world for the bench: the game stand-in, with or without the mod, every
// effect off, the HUD on and a render thread; prints the best frame time of a few batches, in
// nanoseconds. A loaded mod stays in its process, so the bench runs this program once per round
// and compares the two kinds side by side.
//
// usage: lumenvista-world-frames with-mod|with-mod-fast-path|without-mod
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "aml_standin.h"
#include "bench/world_frames.h"
#include "standin_game.h"

namespace {

constexpr int kWarmUpFrames = 20;
constexpr int kBatches = 6;
constexpr int kFramesPerBatch = 30;

// Every effect off, and no anisotropy: the game alone sets none, and llvmpipe's anisotropic
// filtering would cost the mod's run what the game's does not.
constexpr char kSettings[] = "[Bloom]\nEnable=0\n[ColorCorrection]\nEnable=0\n[Fxaa]\nEnable=0\n"
                             "[DOF]\nEnable=0\n[Vignette]\nEnable=0\n[Emboss]\nEnable=0\n"
                             "[Misc]\nTrails=0\nAnisotropy=0\nSpeedFX=0\n";

int Fail(const char* what)
{
    std::fprintf(stderr, "lumenvista-world-frames: %s\n", what);
    return 1;
}

// A player's install in a fresh folder: mods/ with the mod, data/shaders/ with the shader pack,
// log/ and config/ with the settings above.
std::string MakeWorld(bool fastPath)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "lumenvista-world-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return "";
    std::string root = pattern + "/";
    for (const char* folder : {"mods", "data/shaders", "log", "config"})
        fs::create_directories(root + folder);
    fs::create_symlink(LV_MOD, root + "mods/libLumenvista.so");
    for (const fs::directory_entry& entry : fs::directory_iterator(LV_SHADER_DIR)) {
        if (entry.path().extension() == ".glsl")
            fs::create_symlink(entry.path(), root + "data/shaders/" + entry.path().filename().string());
    }
    std::ofstream(root + "config/morvek.Lumenvista.ini") << kSettings << (fastPath ? "FastPath=1\n" : "");
    return root;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string kind = argc == 2 ? argv[1] : "";
    const bool withMod = kind == bench::kWithMod || kind == bench::kWithModFastPath;
    if (!withMod && kind != bench::kWithoutMod) return Fail("usage: with-mod|with-mod-fast-path|without-mod");
    const std::string root = MakeWorld(kind == bench::kWithModFastPath);
    if (root.empty()) return Fail("cannot make the world folder");
    const std::string mods = root + "mods/", data = root + "data/", log = root + "log/",
                      config = root + "config/";
    const AmlStandInOptions load{
        LV_GAME_STANDIN, withMod ? mods.c_str() : nullptr, data.c_str(), log.c_str(), config.c_str()};
    const bool loaded = AmlStandInLoad(&load) && (kind == bench::kWithoutMod || AmlStandInModCount() == 1);
    const GameStandInOptions start{bench::kWorldWidth, bench::kWorldHeight, true, false};
    if (!loaded || !GameStandInStart(&start)) {
        std::filesystem::remove_all(root);
        return Fail("the world did not start");
    }
    GameStandInRunFrames(kWarmUpFrames);
    double best = 1e300;
    for (int batch = 0; batch < kBatches; ++batch) {
        // The batch's last frame is read back, which waits for all of its GL work.
        const auto begin = std::chrono::steady_clock::now();
        GameStandInRunFrames(kFramesPerBatch);
        const auto end = std::chrono::steady_clock::now();
        best =
            std::min(best, std::chrono::duration<double, std::nano>(end - begin).count() / kFramesPerBatch);
    }
    GameStandInShutdown();
    std::filesystem::remove_all(root);
    std::printf("%.0f\n", best);
    return 0;
}

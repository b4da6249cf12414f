// One run of the desktop world for the image tests: the game stand-in and the mods of a folder
// loaded through the loader stand-in, a number of frames, the last one written as a PNG file.
// A process loads a mod once and keeps it, so each differently set-up run is a process of its own.
//
// usage: lv_effects_render --game LIB --mods DIR --data DIR --log DIR --config DIR
//            --size WxH --frames N --out PNG [--backdrop PNG [--backdrop-depth PNG]]
// Prints what the tests measure against, one record a line:
//   view OBJECT LEFT BOTTOM RIGHT TOP DEPTH         every scene object in the last frame
//   path FRAME LEFT BOTTOM RIGHT TOP DEPTH          the mover in every frame
//   texture TARGET NAME MAX_ANISOTROPY             every texture the game set up
//   failures COUNT                                  shader failures the game itself reported
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "aml_standin.h"
#include "standin_game.h"

namespace {

constexpr int kObjects[] = {GAME_STANDIN_NEAR_BOX, GAME_STANDIN_MIDDLE_BOX, GAME_STANDIN_FAR_BOX,
    GAME_STANDIN_LAMP, GAME_STANDIN_WALL_PATCH, GAME_STANDIN_GROUND_PATCH, GAME_STANDIN_MOVER};

void PrintView(const char* kind, int number, int object, uint32_t frame)
{
    GameStandInSceneView v{};
    if (!GameStandInSceneObjectView(object, frame, &v)) return;
    printf("%s %d %.3f %.3f %.3f %.3f %.6f\n", kind, number, static_cast<double>(v.left),
        static_cast<double>(v.bottom), static_cast<double>(v.right), static_cast<double>(v.top),
        static_cast<double>(v.depth));
}

int Fail(const char* what)
{
    fprintf(stderr, "lv_effects_render: %s\n", what);
    return 1;
}

} // namespace

// For sanitizer builds: the mod keeps its shader texts and setting entries for the life of the
// process by design, so what it holds at exit is no leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:libLumenvista.so\n"; }

int main(int argc, char** argv)
{
    std::map<std::string, std::string> options;
    for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
    for (const char* required :
        {"--game", "--mods", "--data", "--log", "--config", "--size", "--frames", "--out"}) {
        if (options.count(required) == 0) return Fail("usage: see the head of effects_image_render.cpp");
    }
    int width = 0, height = 0;
    if (sscanf(options["--size"].c_str(), "%dx%d", &width, &height) != 2) return Fail("--size is WxH");
    const int frames = atoi(options["--frames"].c_str());

    const AmlStandInOptions load{options["--game"].c_str(), options["--mods"].c_str(),
        options["--data"].c_str(), options["--log"].c_str(), options["--config"].c_str()};
    if (!AmlStandInLoad(&load)) return Fail("the world did not load");
    const GameStandInOptions start{width, height, true, false};
    if (!GameStandInStart(&start)) return Fail("the game did not start");
    // The game's HUD would cover corners that the tests measure.
    GameStandInShowHud(false);
    if (options.count("--backdrop") != 0) {
        const char* depth =
            options.count("--backdrop-depth") != 0 ? options["--backdrop-depth"].c_str() : nullptr;
        if (!GameStandInSetBackdrop(options["--backdrop"].c_str(), depth)) return Fail("no backdrop");
    }
    GameStandInRunFrames(frames);
    const bool written = GameStandInWriteLastFrame(options["--out"].c_str());

    for (const int object : kObjects) PrintView("view", object, object, static_cast<uint32_t>(frames - 1));
    for (int frame = 0; frame < frames; ++frame)
        PrintView("path", frame, GAME_STANDIN_MOVER, static_cast<uint32_t>(frame));
    for (int i = 0; i < GameStandInTextureCount(); ++i) {
        const GameStandInTexture* texture = GameStandInTextureAt(i);
        printf("texture %u %u %.3f\n", static_cast<unsigned>(texture->target),
            static_cast<unsigned>(texture->name), static_cast<double>(texture->maxAnisotropy));
    }
    printf("failures %u\n", static_cast<unsigned>(GameStandInShaderFailures()));
    GameStandInShutdown();
    return written ? 0 : Fail("the frame was not written");
}

// Control entries of the game stand-in libGTASA.so, for the launcher and the tests. The mods
// reach the stand-in only through the game's own exported names.
//
// The thread that calls GameStandInStart is the game thread: call every entry from it, between
// frames (the render queue is idle then). Load the mods before GameStandInStart, so that their
// hooks are in place when the renderer starts.
#pragma once

#include <cstdint>

#define GAME_STANDIN_EXPORT __attribute__((visibility("default")))

extern "C" {

struct GameStandInOptions {
    int width, height; // screen size, as RsGlobal holds it
    bool renderThread; // true: a render thread executes the queue; false: single-thread mode
    bool trace;        // keep an execution trace (GameStandInTraceAt)
};

// Makes the GL context, the render queue and (when asked) the render thread, and queues the
// renderer's start-up command. False, with the reason on stderr, when GL cannot start, the font
// of the game's text (DejaVu Sans, Debian's fonts-dejavu-core) is missing or the stand-in is
// already running.
GAME_STANDIN_EXPORT bool GameStandInStart(const GameStandInOptions* options);
// Runs `count` frames; the last one is read back (GameStandInLastFrame).
GAME_STANDIN_EXPORT void GameStandInRunFrames(int count);
// Executes what is queued, joins the render thread and releases GL. Start may follow again.
GAME_STANDIN_EXPORT void GameStandInShutdown();

// Session variables, seen from the next frame on.
GAME_STANDIN_EXPORT void GameStandInSetScreenSize(int width, int height);
GAME_STANDIN_EXPORT void GameStandInSetCutscene(bool running);
GAME_STANDIN_EXPORT void GameStandInSetDayNightBalance(float balance);
// Added to CTimer::m_snTimeInMilliseconds at the start of every frame (33 at first).
GAME_STANDIN_EXPORT void GameStandInSetFrameTime(uint32_t milliseconds);
// Sets CTimer::m_snTimeInMilliseconds (0 at start), so that a session may run across its wrap;
// the next frame adds its frame time to it.
GAME_STANDIN_EXPORT void GameStandInSetTime(uint32_t milliseconds);
// CTouchInterface::IsTouched is true for exactly these widget ids.
GAME_STANDIN_EXPORT void GameStandInSetHeldWidgets(const int* widgetIds, int count);
// The player drives a vehicle of this kind code (0 a car), or is on foot (FindPlayerVehicle null,
// as at first).
GAME_STANDIN_EXPORT void GameStandInSetVehicle(bool present, int kind);
// The player's speed along the vehicle's heading: FindPlayerSpeed's vector and the vehicle's
// velocity (0 at first).
GAME_STANDIN_EXPORT void GameStandInSetPlayerSpeed(float speed);
// The active camera's mode in TheCamera (0 at first).
GAME_STANDIN_EXPORT void GameStandInSetCameraMode(int mode);
// Where the scene's camera stands and looks: moved by x and z world units along the ground from
// its place at start and turned by `yaw` radians about the vertical, positive to the left. The
// start (0, 0, 0) is the camera GameStandInSceneObjectView describes; each start goes back to it.
GAME_STANDIN_EXPORT void GameStandInSetCameraView(float x, float z, float yaw);
// Whether Render2dStuff draws the game's own HUD (radar, clock, money); true at first. Off, the
// frames show the 3-D image and what the mods draw alone.
GAME_STANDIN_EXPORT void GameStandInShowHud(bool shown);

// Frames run since start.
GAME_STANDIN_EXPORT uint32_t GameStandInFrameCount();
// Counts on from `count` as if that many frames had run, so that a second game keeps in step with
// another: the scene's moving box stands where the frame of that number has it.
GAME_STANDIN_EXPORT void GameStandInSetFrameCount(uint32_t count);
// The last frame read back: width × height RGBA8 pixels, rows bottom-up (as glReadPixels gives
// them); null before the first frame. Valid until the next frame.
GAME_STANDIN_EXPORT const uint8_t* GameStandInLastFrame(int* width, int* height);
// The last frame as an RGB PNG file, top row first. False, with the reason on stderr, before the
// first frame or when the file cannot be written.
GAME_STANDIN_EXPORT bool GameStandInWriteLastFrame(const char* path);

// From the next frame on, the colour PNG is drawn in place of the built-in scene, stretched over
// the screen, with the grey depth PNG of the same size (8 or 16 bits: 0 near to the largest level
// far) as the depth of each pixel, or everything far without one. A null colour path goes back
// to the scene. Needs a started stand-in. False, with the reason on stderr, when a file cannot be
// read or the sizes differ; what was drawn stays. The backdrop stands for a frame the game drew:
// its textures are not set up through the game's texture set-up function.
GAME_STANDIN_EXPORT bool GameStandInSetBackdrop(const char* colourPath, const char* depthPath);

// Objects of the built-in scene.
enum GameStandInSceneObject {
    GAME_STANDIN_NEAR_BOX,     // a tiled box close to the camera
    GAME_STANDIN_MIDDLE_BOX,   // a tiled box at middle distance
    GAME_STANDIN_FAR_BOX,      // a tiled box far off
    GAME_STANDIN_LAMP,         // a small bright lamp in front of the dark wall
    GAME_STANDIN_WALL_PATCH,   // a flat part of the dark wall with nothing in front of it
    GAME_STANDIN_GROUND_PATCH, // ground ahead, seen at a slant, with nothing on it
    GAME_STANDIN_MOVER,        // the box that moves to the right each frame, back every 12
};
struct GameStandInSceneView {
    float left, bottom, right, top; // bounding rectangle in pixels from the lower left, on screen
    float depth;                    // window depth of its centre: 0 near to 1 far
};
// Where an object lands at the current screen size in the frame numbered `frame` (0 is the first
// frame after start). False for an unknown object.
GAME_STANDIN_EXPORT bool GameStandInSceneObjectView(int object, uint32_t frame, GameStandInSceneView* view);

// Every texture set up through the game's texture set-up function since start, in order, with its
// GL_TEXTURE_MAX_ANISOTROPY_EXT as read back once the set-up (and any hook of it) has returned.
struct GameStandInTexture {
    uint32_t target; // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP
    uint32_t name;
    float maxAnisotropy;
};
GAME_STANDIN_EXPORT int GameStandInTextureCount();
// Null past the end; valid until the next texture set-up or start.
GAME_STANDIN_EXPORT const GameStandInTexture* GameStandInTextureAt(int index);

// One packet executed by the queue thread, in execution order.
#define GAME_STANDIN_TRACE_WORDS 6
struct GameStandInTraceRecord {
    uint32_t command;                          // command number
    uint32_t payloadWords;                     // payload length in 32-bit words, as its handler consumed it
    int32_t payload[GAME_STANDIN_TRACE_WORDS]; // command 29 only: its first payload words, else 0
    int32_t viewport[4];                       // GL_VIEWPORT after the command
};
GAME_STANDIN_EXPORT int GameStandInTraceCount();
// Null past the end; valid until the next frame, clear or start.
GAME_STANDIN_EXPORT const GameStandInTraceRecord* GameStandInTraceAt(int index);
GAME_STANDIN_EXPORT void GameStandInClearTrace();

// Runs of the game's own sender (RQRenderTarget::Viewport) and handler
// (RQ_Command_rqTargetViewport) of command 29 since start; a hook of either stops its count.
GAME_STANDIN_EXPORT uint32_t GameStandInViewportSenderRuns();
GAME_STANDIN_EXPORT uint32_t GameStandInViewportHandlerRuns();
// Reports through the game's own shader-failure callee since start.
GAME_STANDIN_EXPORT uint32_t GameStandInShaderFailures();
// Builds the custom shader created `index`-th (counted from 0) again from these sources at the
// next frame, for a shader file edited while the game runs: the new program replaces the old one
// with its uniforms' values and the mod's uniform slots carried over, or, when it fails, the old
// one stays. Several may be asked for before a frame. False when there is no such shader.
GAME_STANDIN_EXPORT bool GameStandInReplaceShader(
    int index, const char* vertexSource, const char* fragmentSource);
// Builds a program from these sources at the next frame only to see whether it builds, and deletes
// it; its outcome is taken as a replacement's. False without both sources.
GAME_STANDIN_EXPORT bool GameStandInTryShader(const char* vertexSource, const char* fragmentSource);
// After that frame: 1 every one asked for built (and replaced), 0 one failed (the first that
// failed: its failed step, "vertex", "fragment" or "link", then ": " and the driver's message into
// `failure`), -1 nothing asked or not yet done.
GAME_STANDIN_EXPORT int GameStandInShaderReplaced(char* failure, int capacity);
// The creation index of the custom shader whose handle emu_CustomShaderCreate returned; -1 for
// none.
GAME_STANDIN_EXPORT int GameStandInShaderIndex(const void* handle);

// The calls of the 2-D, player and post-effect functions made during the last frame, in order.
#define GAME_STANDIN_CALL_ARGS 8
struct GameStandInCall {
    const char* function; // readable name, such as "CFont::PrintString"
    int argCount;
    float args[GAME_STANDIN_CALL_ARGS]; // numbers in argument order; a colour is four, a rectangle four
    char text[64];                      // the text of PrintString and AsciiToGxtChar, 8-bit
};
GAME_STANDIN_EXPORT int GameStandInCallCount();
GAME_STANDIN_EXPORT const GameStandInCall* GameStandInCallAt(int index);

// Render-thread time by custom shader, for statistics. While on, every packet's GL work is
// finished before its time is taken, and the time goes to the custom shader it serves (work just
// before a shader's selection is its preparation); shader creation and frame read-back are left
// out. Turning it on or off clears what was measured.
GAME_STANDIN_EXPORT void GameStandInMeasureShaderTimes(bool on);
// Fills milliseconds[0] with the game's own work and milliseconds[1 + i] with the custom shader
// created i-th (0: the first emu_CustomShaderCreate), up to `capacity` values; returns how many
// there are.
GAME_STANDIN_EXPORT int GameStandInShaderTimes(double* milliseconds, int capacity);
// The time of the packets that a mod's replacement of emu_FlushAltRenderTarget queued itself,
// outside the game's own function (which it calls as its original), since measuring was turned
// on: the mod's own drawing at that flush. GameStandInShaderTimes leaves it out.
GAME_STANDIN_EXPORT double GameStandInFlushHookTime();
// While measuring, packets of command 29 whose first word (a mod's command type) lies in
// first..last are not finished on their own: their GL work joins the next packet's, so that a mod's
// GPU-timer commands add no flush of their own to what is measured. None at first.
GAME_STANDIN_EXPORT void GameStandInJoinModCommands(uint32_t first, uint32_t last);
}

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
// renderer's start-up command. False, with the reason on stderr, when GL cannot start or the
// stand-in is already running.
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
// CTouchInterface::IsTouched is true for exactly these widget ids.
GAME_STANDIN_EXPORT void GameStandInSetHeldWidgets(const int* widgetIds, int count);

// Frames run since start.
GAME_STANDIN_EXPORT uint32_t GameStandInFrameCount();
// The last frame read back: width × height RGBA8 pixels, rows bottom-up (as glReadPixels gives
// them); null before the first frame. Valid until the next frame.
GAME_STANDIN_EXPORT const uint8_t* GameStandInLastFrame(int* width, int* height);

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
}

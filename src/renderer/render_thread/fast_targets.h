// The fast path's own textures, each with a framebuffer object so that a pass draws straight into
// it: two at the screen size, then a chain of halvings for the blurs, and beside each level from
// the blurred layers' on a spare of its size to blur back and forth. Made lazily on the render
// thread, at the screen size.
#pragma once

#include <atomic>
#include <cstdint>

// The halvings of the chain: a blur of any reach, at any screen size up to 4096, finds a level
// where it spans one to two texels.
inline constexpr int kChainLevels = 10;
// The level the blurred layers end on, read by the final draws: a quarter of the screen.
inline constexpr int kLayerLevel = 2;

enum FastTarget : int32_t {
    HostTarget = -1, // the host's framebuffer, with its viewport
    FullTargetA = 0,
    FullTargetB = 1,
    // FullTargetB + k: the screen halved k times, for k = 1 to kChainLevels; then the spares of
    // levels kLayerLevel to kChainLevels; then KeptLayerTarget.
    BlurTarget = FullTargetB + kLayerLevel, // the blurred layers, as the final draws read them
    // Depth of field's blurred layer at the level of BlurTarget, kept there while bloom's layer
    // is made on the chain, for the per-pixel draw that reads both.
    KeptLayerTarget = FullTargetB + kChainLevels + (kChainLevels - kLayerLevel + 1) + 1,
};
inline constexpr int kFastTargetCount = KeptLayerTarget + 1;

// Level `level` of the chain, and its spare (from kLayerLevel on).
inline FastTarget ChainTarget(int level) { return static_cast<FastTarget>(FullTargetB + level); }
inline FastTarget SpareTarget(int level)
{
    return static_cast<FastTarget>(FullTargetB + kChainLevels + level - kLayerLevel + 1);
}

// The screen size the targets exist at, (width << 16) | height, or 0 while there are none.
// Written by the render thread, read by the game thread to choose the path of a frame.
extern std::atomic<uint32_t> FastTargetsSize;
// Set once when a target could not be made: the effects run as designed from then on.
extern std::atomic<bool> FastPathFailed;
// Whether the context lets a draw read the framebuffer it draws into (the extension named
// kFramebufferFetchExtension). Noted with the targets, before FastTargetsSize is published.
extern std::atomic<bool> FramebufferFetch;
inline constexpr char kFramebufferFetchExtension[] = "GL_EXT_shader_framebuffer_fetch";

// The size of a target along one side of a screen of `screenSide` pixels. Each halving rounds up,
// so that no edge pixel is lost.
inline int32_t FastTargetSide(int32_t target, int32_t screenSide)
{
    const int halvings = target <= FullTargetB ? 0
        : target == KeptLayerTarget            ? kLayerLevel
        : target <= FullTargetB + kChainLevels ? target - FullTargetB
                                               : target - FullTargetB - kChainLevels + kLayerLevel - 1;
    return (screenSide + (1 << halvings) - 1) >> halvings;
}

inline uint32_t PackedSize(int32_t width, int32_t height)
{
    return (static_cast<uint32_t>(width) << 16) | (static_cast<uint32_t>(height) & 0xFFFFu);
}

// Render thread, as handlers of the fast path's commands.
// Makes the targets at the screen size if they are not there at that size, and notes the host's
// framebuffers and viewport for RestoreHostTarget.
void BeginFastFrame();
// Draws from now on into `target` (or the host's framebuffer), binding fast texture `source` on
// the active unit unless it is negative.
void DrawIntoFastTarget(int32_t target, int32_t source);
void BindFastTexture(int32_t target);
// Linear-filtered copy of one target into another of another size, down or up the chain.
void ScaleFastTarget(int32_t from, int32_t to);

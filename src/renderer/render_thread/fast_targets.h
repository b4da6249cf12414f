// The fast path's own textures, each with a framebuffer object so that a pass draws straight into
// it: two at the screen size, then a chain of halvings for the blurs with one more texture at the
// smallest size to blur back and forth. Made lazily on the render thread, at the screen size.
#pragma once

#include <atomic>
#include <cstdint>

// How many times the blurs halve the screen in each direction: 2 is a quarter.
inline constexpr int kBlurHalvings = 2;

enum FastTarget : int32_t {
    HostTarget = -1, // the host's framebuffer, with its viewport
    FullTargetA = 0,
    FullTargetB = 1,
    // FullTargetB + k: the screen halved k times, for k = 1 to kBlurHalvings.
    BlurTarget = FullTargetB + kBlurHalvings,         // the smallest: where the blurs end
    BlurSwapTarget = FullTargetB + kBlurHalvings + 1, // the same size, to blur back and forth
};
inline constexpr int kFastTargetCount = BlurSwapTarget + 1;

// The screen size the targets exist at, (width << 16) | height, or 0 while there are none.
// Written by the render thread, read by the game thread to choose the path of a frame.
extern std::atomic<uint32_t> FastTargetsSize;
// Set once when a target could not be made: the effects run as designed from then on.
extern std::atomic<bool> FastPathFailed;

// The size of a target along one side of a screen of `screenSide` pixels. Each halving rounds up,
// so that no edge pixel is lost.
inline int32_t FastTargetSide(int32_t target, int32_t screenSide)
{
    const int halvings =
        target <= FullTargetB ? 0 : (target == BlurSwapTarget ? kBlurHalvings : target - FullTargetB);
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
// Linear-filtered copy of one target into a smaller one.
void DownsampleFastTarget(int32_t from, int32_t to);

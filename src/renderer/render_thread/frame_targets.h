// The four textures the passes use, under fixed names, and the render-thread handlers that make,
// fill and attach them.
#pragma once

#include <cstdint>

inline constexpr uint32_t kSceneCopyTexture = 65450;
inline constexpr uint32_t kBlurTexture = 65451;
inline constexpr uint32_t kPrevFrameTexture = 65452;
inline constexpr uint32_t kDepthTexture = 65453;

// Render thread, as handlers of CreateTargets, CopyScreen and AttachDepth.
void CreateFrameTargets();
void CopyFramebufferToTexture();
void AttachDepthTexture();
// On the fast path, in place of CreateFrameTargets: the depth texture is only attached again
// while the viewport keeps its size, and remade when the size changes.
void KeepFrameTargets();

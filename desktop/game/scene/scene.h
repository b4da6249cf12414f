// The GL side of the test scene the game draws into the alternative target each frame, on the
// queue thread. What it draws is laid out in scene_layout.h.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/scene_layout.h"

// An image drawn in place of the scene: colour and, optionally, window depth per pixel.
struct BackdropImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // RGBA8, rows bottom-up
    std::vector<float> depth;  // 0 near to 1 far, rows bottom-up; empty: everything far
};

// Renderer start: the scene's programs, vertices and textures; every texture is set up through
// the game's texture set-up function.
void SceneCreate();
// Clears the bound width × height target and draws the scene as it stands in `frame`, seen from
// `camera`, with depth test, or the backdrop when one is set; puts back the GL state it changed.
void SceneDraw(uint32_t frame, int width, int height, const SceneCamera& camera);
// The backdrop's textures are made from the image; null goes back to the scene.
void SceneSetBackdrop(const BackdropImage* image);

// The built-in test scene as the game lays it out: camera, boxes, their motion, texture contents
// and where each object lands on the screen. No GL here: scene.cpp draws what this describes.
//
// World units: y up, the camera at eye height looking down -z with no pitch, so every face
// parallel to the screen projects to an axis-aligned rectangle. The camera may be moved and
// turned about the vertical (SceneCamera); the layout's views are the unmoved camera's.
#pragma once

#include <cstdint>
#include <vector>

#include "standin_game.h"

enum class SceneSurface {
    Tiled,    // the tile texture, lit
    Plain,    // untextured, lit
    Emissive, // untextured, unlit: its colour as it is
};

struct SceneBox {
    float centre[3];
    float size[3];
    float colour[3];
    SceneSurface surface;
};

// Column-major, as glUniformMatrix4fv takes it.
struct SceneMatrix {
    float m[16];
};

// The ground: a square on y = 0 around the camera, reaching the far plane; one repeat of the
// checker texture covers kGroundTextureRepeat units.
inline constexpr float kGroundHalfSize = 100.0f;
inline constexpr float kGroundTextureRepeat = 2.0f;
// One repeat of the tile texture covers this many units of a box face.
inline constexpr float kTileTextureRepeat = 1.0f;

inline constexpr int kGroundTextureSize = 64; // 8 × 8 checks
inline constexpr int kTileTextureSize = 32;   // 4 × 4 tiles with grout
inline constexpr int kSkyFaceSize = 32;

// Where the camera stands on the ground and where it looks: yaw in radians about the vertical,
// 0 down -z, positive turning to the left. The default is the layout's own camera, from which
// the object views below are seen.
struct SceneCamera {
    float x = 0.0f, z = 0.0f, yaw = 0.0f;
};

SceneMatrix SceneViewProjection(int width, int height, const SceneCamera& camera = {});
// Tangents of half the field of view, horizontally and vertically: the sky's view rays.
void SceneTanHalfFov(int width, int height, float tanHalf[2]);

// The boxes that stand still, in drawing order: each lamp before what stands behind it, so that
// the depth test, not the order, keeps it visible.
const std::vector<SceneBox>& SceneStillBoxes();
// The moving box, centred on x = 0; it is drawn moved by SceneMoverX along x.
const SceneBox& SceneMover();
// Its x position in the given frame (frame 0 is the first of a session).
float SceneMoverX(uint32_t frame);

// Where an object (GameStandInSceneObject) lands on a width × height screen in a frame; false
// for an unknown object.
bool SceneObjectView(int object, uint32_t frame, int width, int height, GameStandInSceneView& view);

// Texture contents, RGBA8 words with red in the low byte, row 0 first.
std::vector<uint32_t> SceneGroundTexels();
std::vector<uint32_t> SceneTileTexels();
// One face of the sky cube map; face is 0 to 5 in GL's order (+x, -x, +y, -y, +z, -z).
std::vector<uint32_t> SceneSkyTexels(int face);

/*
 * Works out the test scene as plain numbers: tables of boxes and patches, the camera's matrix,
 * texture contents and the screen rectangle of each named object. A view request picks a box or
 * patch and projects the corners of its bounds through the same matrix function that callers get,
 * so the reported places follow the camera constants. Nothing here changes once built, so calls
 * need no order.
 */
#include "scene/scene_layout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kEye[3] = {0.0f, 1.6f, 0.0f};
constexpr float kFovY = 50.0f * 3.14159265f / 180.0f;
constexpr float kNear = 1.0f;
constexpr float kFar = 100.0f;

// The mover crosses the near ground from left to right, short of the near box, and starts again
// every kMoverPeriod frames.
constexpr float kMoverStartX = -2.4f;
// Over 12 frames the centre runs from -2.4 to -2.4 + 11 * 0.3 = 0.9. The mover's right side then
// reaches 1.2, just short of the near box's left side at 1.3; the two overlap in z, so a longer
// step or period would make them collide.
constexpr float kMoverStep = 0.3f;
constexpr uint32_t kMoverPeriod = 12;

// Dusk: a dark sky, the lamps the only light brighter than mid grey.
constexpr float kZenith[3] = {0.03f, 0.05f, 0.16f};
constexpr float kHorizon[3] = {0.34f, 0.26f, 0.30f};
constexpr float kBelowHorizon[3] = {0.12f, 0.11f, 0.12f};
constexpr float kLampColour[3] = {1.0f, 0.93f, 0.75f};

// Indices into Boxes(): the order must match the table, or SceneObjectView reports the wrong box.
enum StillBox { kLampOnWall, kLampFarLeft, kWall, kNearBox, kMiddleBox, kFarBox };

const std::vector<SceneBox>& Boxes()
{
    static const std::vector<SceneBox> boxes = {
        {{2.4f, 3.0f, -19.3f}, {0.5f, 0.5f, 0.5f}, {kLampColour[0], kLampColour[1], kLampColour[2]},
            SceneSurface::Emissive},
        {{-6.5f, 2.4f, -16.0f}, {0.5f, 0.5f, 0.5f}, {kLampColour[0], kLampColour[1], kLampColour[2]},
            SceneSurface::Emissive},
        // x 0 to 10, y 0 to 5, its front face at z = -20.
        {{5.0f, 2.5f, -20.5f}, {10.0f, 5.0f, 1.0f}, {0.07f, 0.07f, 0.09f}, SceneSurface::Emissive},
        {{1.9f, 0.6f, -4.5f}, {1.2f, 1.2f, 1.2f}, {0.78f, 0.24f, 0.18f}, SceneSurface::Tiled},
        {{-6.4f, 0.7f, -10.0f}, {1.4f, 1.4f, 1.4f}, {0.30f, 0.62f, 0.32f}, SceneSurface::Tiled},
        {{-10.0f, 1.5f, -35.0f}, {3.0f, 3.0f, 3.0f}, {0.32f, 0.40f, 0.80f}, SceneSurface::Tiled},
    };
    return boxes;
}

struct Point {
    float x, y, z;
};

// Rectangles that nothing stands in front of: one on the wall's face, one on the ground ahead,
// seen at a slant.
constexpr Point kWallPatch[2] = {{5.5f, 0.6f, -20.0f}, {9.5f, 4.4f, -20.0f}};
constexpr Point kGroundPatch[2] = {{-2.0f, 0.0f, -19.0f}, {2.0f, 0.0f, -11.0f}};

SceneMatrix Multiply(const SceneMatrix& a, const SceneMatrix& b)
{
    SceneMatrix product{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            product.m[column * 4 + row] = sum;
        }
    }
    return product;
}

// Window position and depth of a world point.
Point Project(const SceneMatrix& m, const Point& p, int width, int height)
{
    // clip[3] is the distance ahead of the eye, so the point must lie in front of the camera. On a
    // screen 600 high, a point with y 4.4 and z -20 is 2.8 above the eye and lands at about y =
    // 390, depth 0.96.
    const float clip[4] = {
        m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12],
        m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
        m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14],
        m.m[3] * p.x + m.m[7] * p.y + m.m[11] * p.z + m.m[15],
    };
    return {(clip[0] / clip[3] + 1.0f) * 0.5f * static_cast<float>(width),
        (clip[1] / clip[3] + 1.0f) * 0.5f * static_cast<float>(height), (clip[2] / clip[3] + 1.0f) * 0.5f};
}

// The bounding rectangle of the corners of the box spanned by two points, and the depth of its
// centre.
GameStandInSceneView ViewOf(const Point& low, const Point& high, int width, int height)
{
    const SceneMatrix m = SceneViewProjection(width, height);
    // Starts inside out, left and bottom at the far edges, right and top at 0, so that the corners
    // pull each side into place.
    GameStandInSceneView view{static_cast<float>(width), static_cast<float>(height), 0.0f, 0.0f, 0.0f};
    // Bits 0, 1 and 2 of the counter choose the high x, y and z: corner 5 is high x, low y, high
    // z.
    for (int corner = 0; corner < 8; ++corner) {
        const Point p{(corner & 1) != 0 ? high.x : low.x, (corner & 2) != 0 ? high.y : low.y,
            (corner & 4) != 0 ? high.z : low.z};
        const Point w = Project(m, p, width, height);
        view.left = std::min(view.left, w.x);
        view.right = std::max(view.right, w.x);
        view.bottom = std::min(view.bottom, w.y);
        view.top = std::max(view.top, w.y);
    }
    view.left = std::max(view.left, 0.0f);
    view.bottom = std::max(view.bottom, 0.0f);
    view.right = std::min(view.right, static_cast<float>(width));
    view.top = std::min(view.top, static_cast<float>(height));
    // Depth is not linear in distance, so the centre itself is projected rather than the corners'
    // depths averaged. In a box it lies behind the front face.
    const Point centre{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    view.depth = Project(m, centre, width, height).z;
    return view;
}

GameStandInSceneView BoxView(const SceneBox& box, float moveX, int width, int height)
{
    const Point low{box.centre[0] + moveX - box.size[0] / 2, box.centre[1] - box.size[1] / 2,
        box.centre[2] - box.size[2] / 2};
    const Point high{box.centre[0] + moveX + box.size[0] / 2, box.centre[1] + box.size[1] / 2,
        box.centre[2] + box.size[2] / 2};
    return ViewOf(low, high, width, height);
}

uint32_t Rgba(const float rgb[3])
{
    uint32_t word = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        const auto level = static_cast<uint32_t>(std::lround(std::clamp(rgb[c], 0.0f, 1.0f) * 255.0f));
        word |= level << (8 * c);
    }
    return word;
}

uint32_t Grey(float level)
{
    const float rgb[3] = {level, level, level};
    return Rgba(rgb);
}

// By the elevation of a view direction: the gradient up to the zenith, darker below the horizon.
uint32_t SkyColour(float x, float y, float z)
{
    const float elevation = y / std::sqrt(x * x + y * y + z * z);
    float rgb[3];
    for (int c = 0; c < 3; ++c) {
        // Both branches give the horizon colour at 0, so no seam shows. The root makes the change
        // quickest near the horizon, half done at 0.25; below, the dark colour is reached at
        // -0.125.
        rgb[c] = elevation >= 0.0f
            ? kHorizon[c] + (kZenith[c] - kHorizon[c]) * std::sqrt(elevation)
            : kHorizon[c] + (kBelowHorizon[c] - kHorizon[c]) * std::min(1.0f, -elevation * 8.0f);
    }
    return Rgba(rgb);
}

} // namespace

SceneMatrix SceneViewProjection(int width, int height, const SceneCamera& camera)
{
    const float f = 1.0f / std::tan(kFovY / 2);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    SceneMatrix projection{};
    projection.m[0] = f / aspect;
    projection.m[5] = f;
    // Together with m[14] this takes distance kNear to -1 and kFar to 1 after the division by w;
    // m[11] puts that distance, -z, into w.
    projection.m[10] = (kFar + kNear) / (kNear - kFar);
    projection.m[11] = -1.0f;
    projection.m[14] = 2.0f * kFar * kNear / (kNear - kFar);
    // The inverse of the camera's turn about y, after the move to the eye.
    const float c = std::cos(camera.yaw), s = std::sin(camera.yaw);
    const float eye[3] = {kEye[0] + camera.x, kEye[1], kEye[2] + camera.z};
    SceneMatrix view{};
    // A yaw of a quarter turn looks down -x. The last column is the negated eye put through the
    // same turn, so the eye lands on the view's origin; a sign changed here must change there too.
    view.m[0] = view.m[10] = c;
    view.m[2] = s;
    view.m[8] = -s;
    view.m[5] = view.m[15] = 1.0f;
    view.m[12] = -c * eye[0] + s * eye[2];
    view.m[13] = -eye[1];
    view.m[14] = -s * eye[0] - c * eye[2];
    return Multiply(projection, view);
}

void SceneTanHalfFov(int width, int height, float tanHalf[2])
{
    // The inverses of the projection's m[5] and m[0], from the same kFovY, so that sky rays built
    // from them line up with the boxes.
    tanHalf[1] = std::tan(kFovY / 2);
    tanHalf[0] = tanHalf[1] * static_cast<float>(width) / static_cast<float>(height);
}

const std::vector<SceneBox>& SceneStillBoxes() { return Boxes(); }

const SceneBox& SceneMover()
{
    static const SceneBox mover = {
        {0.0f, 0.5f, -4.6f}, {0.6f, 0.6f, 0.6f}, {0.12f, 0.58f, 0.68f}, SceneSurface::Plain};
    return mover;
}

float SceneMoverX(uint32_t frame)
{
    // The remainder is taken on integers, before the conversion, so large frame numbers stay
    // exact. Frame 13 gives 1 and x = -2.1, as frame 1 does.
    return kMoverStartX + kMoverStep * static_cast<float>(frame % kMoverPeriod);
}

// Only the mover depends on `frame`. The wall and the far left lamp have no case, and `view` is
// left untouched when the result is false.
bool SceneObjectView(int object, uint32_t frame, int width, int height, GameStandInSceneView& view)
{
    const std::vector<SceneBox>& boxes = Boxes();
    switch (object) {
    case GAME_STANDIN_NEAR_BOX:
        view = BoxView(boxes[kNearBox], 0.0f, width, height);
        return true;
    case GAME_STANDIN_MIDDLE_BOX:
        view = BoxView(boxes[kMiddleBox], 0.0f, width, height);
        return true;
    case GAME_STANDIN_FAR_BOX:
        view = BoxView(boxes[kFarBox], 0.0f, width, height);
        return true;
    case GAME_STANDIN_LAMP:
        view = BoxView(boxes[kLampOnWall], 0.0f, width, height);
        return true;
    case GAME_STANDIN_WALL_PATCH:
        view = ViewOf(kWallPatch[0], kWallPatch[1], width, height);
        return true;
    case GAME_STANDIN_GROUND_PATCH:
        view = ViewOf(kGroundPatch[0], kGroundPatch[1], width, height);
        return true;
    case GAME_STANDIN_MOVER:
        view = BoxView(SceneMover(), SceneMoverX(frame), width, height);
        return true;
    default:
        return false;
    }
}

std::vector<uint32_t> SceneGroundTexels()
{
    // 8 texels a check: (8, 0) is dark, (8, 8) light again. The even number of checks each way
    // keeps the pattern alternating across repeats.
    constexpr int kCheck = kGroundTextureSize / 8;
    std::vector<uint32_t> texels(kGroundTextureSize * kGroundTextureSize);
    for (int y = 0; y < kGroundTextureSize; ++y) {
        for (int x = 0; x < kGroundTextureSize; ++x)
            texels[y * kGroundTextureSize + x] = Grey((x / kCheck + y / kCheck) % 2 == 0 ? 0.55f : 0.20f);
    }
    return texels;
}

std::vector<uint32_t> SceneTileTexels()
{
    constexpr int kTile = kTileTextureSize / 4;
    constexpr int kGrout = 2;
    std::vector<uint32_t> texels(kTileTextureSize * kTileTextureSize);
    for (int y = 0; y < kTileTextureSize; ++y) {
        for (int x = 0; x < kTileTextureSize; ++x) {
            // Only the low x and low y sides of each 8-texel tile carry grout, so neighbours, and
            // repeats of the texture, are parted by one 2-texel line instead of two.
            const bool grout = x % kTile < kGrout || y % kTile < kGrout;
            // Neighbouring tiles differ a little, as fired tiles do.
            const float tile = ((x / kTile) * 3 + (y / kTile) * 5) % 3 == 0 ? 0.88f : 1.0f;
            texels[y * kTileTextureSize + x] = Grey(grout ? 0.35f : tile);
        }
    }
    return texels;
}

std::vector<uint32_t> SceneSkyTexels(int face)
{
    std::vector<uint32_t> texels(kSkyFaceSize * kSkyFaceSize);
    for (int t = 0; t < kSkyFaceSize; ++t) {
        for (int s = 0; s < kSkyFaceSize; ++s) {
            const float sc = 2.0f * (static_cast<float>(s) + 0.5f) / kSkyFaceSize - 1.0f;
            const float tc = 2.0f * (static_cast<float>(t) + 0.5f) / kSkyFaceSize - 1.0f;
            // The direction of texel (s, t) of each face, as GL's cube map selection reads it.
            const Point directions[6] = {{1.0f, -tc, -sc}, {-1.0f, -tc, sc}, {sc, 1.0f, tc}, {sc, -1.0f, -tc},
                {sc, -tc, 1.0f}, {-sc, -tc, -1.0f}};
            // `face` must be 0 to 5, as it is the index itself. Face 3 looks so steeply down that
            // SkyColour gives it one flat colour.
            const Point& d = directions[face];
            texels[t * kSkyFaceSize + s] = SkyColour(d.x, d.y, d.z);
        }
    }
    return texels;
}

// The night frames the small-lights bench measures bloom on: each light as bright as its shape
// covers, whatever its place within a pixel, so that what the bench measures is bloom's, not the
// input's; and the lights of a set far enough apart for their glows to be told apart.
#include "bench/night_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr float kPi = 3.14159265f;

// Summed coverage of a light over the pixels around it.
double Energy(const night::Light& light)
{
    double sum = 0;
    const int reach = static_cast<int>(std::ceil(light.reach())) + 2;
    for (int y = static_cast<int>(light.y) - reach; y <= static_cast<int>(light.y) + reach; ++y) {
        for (int x = static_cast<int>(light.x) - reach; x <= static_cast<int>(light.x) + reach; ++x)
            sum += night::Coverage(light, x, y);
    }
    return sum;
}

double Area(const night::Light& light)
{
    switch (light.kind) {
    case night::Light::Lamp:
        return kPi * light.width * light.width;
    case night::Light::Neon:
        return light.width;
    case night::Light::Window:
        return light.width * light.height;
    }
    return 0;
}

TEST(NightFrames, EachLightCoversItsAreaAndStaysAsBrightWhereverItLies)
{
    for (const int set : {0, 1}) {
        for (const night::Light& light : night::LightSet(set, kWidth, kHeight)) {
            SCOPED_TRACE(light.name + " in set " + std::to_string(set));
            EXPECT_NEAR(Energy(light), Area(light), 0.03 * Area(light));
            // A quarter pixel at a time across two pixels, as the flicker measure moves a lamp.
            for (int step = 1; step <= 8; ++step) {
                night::Light moved = light;
                moved.x += 0.25f * step;
                moved.y += 0.125f * step;
                EXPECT_NEAR(Energy(moved), Energy(light), 0.02 * Area(light));
            }
        }
    }
}

TEST(NightFrames, TheLightsOfASetLieApartOnScreenAndTheSetsDiffer)
{
    const auto tuning = night::LightSet(0, kWidth, kHeight), heldOut = night::LightSet(1, kWidth, kHeight);
    ASSERT_EQ(tuning.size(), heldOut.size());
    for (const auto* set : {&tuning, &heldOut}) {
        for (size_t i = 0; i < set->size(); ++i) {
            const night::Light& a = (*set)[i];
            // The bench sums each glow within 8 % of the screen height beyond the light.
            const float glow = a.reach() + 0.08f * kHeight;
            EXPECT_GT(a.x - glow, 0.0f);
            EXPECT_LT(a.x + glow, static_cast<float>(kWidth));
            EXPECT_GT(a.y - glow, 0.0f);
            EXPECT_LT(a.y + glow, static_cast<float>(kHeight));
            for (size_t j = i + 1; j < set->size(); ++j) {
                const night::Light& b = (*set)[j];
                EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 2 * glow + b.reach()) << a.name << ", " << b.name;
            }
        }
    }
    for (size_t i = 0; i < tuning.size(); ++i) {
        EXPECT_EQ(tuning[i].name, heldOut[i].name);
        EXPECT_GT(std::hypot(tuning[i].x - heldOut[i].x, tuning[i].y - heldOut[i].y), 10.0f)
            << tuning[i].name;
    }
}

TEST(NightFrames, ALightIsDrawnOverTheBackdropByItsCoverage)
{
    const night::Colour backdrop{0.0f, 0.2f, 0.4f};
    const night::Light lamp{night::Light::Lamp, "lamp", 10.0f, 10.0f, 2.5f, 0, 0, {1.0f, 1.0f, 1.0f}};
    const std::vector<uint8_t> pixels = night::Draw(20, 20, backdrop, {lamp});
    const auto level = [&](int x, int y, int channel) {
        return pixels[(static_cast<size_t>(y) * 20 + x) * 3 + channel];
    };
    EXPECT_EQ(level(10, 10, 0), 255); // inside
    EXPECT_EQ(level(0, 0, 1), 51);    // the backdrop
    const float edge = night::Coverage(lamp, 12, 8);
    ASSERT_GT(edge, 0.0f);
    ASSERT_LT(edge, 1.0f);
    EXPECT_NEAR(level(12, 8, 2), (0.4f + edge * 0.6f) * 255.0f, 0.6f);
}

} // namespace

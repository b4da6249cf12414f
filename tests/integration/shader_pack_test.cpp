// The shader pack on real GL (Mesa, surfaceless EGL): every file links with the full-screen quad's
// attributes and declares exactly the samplers and uniforms that the renderer sets for it, and
// each effect, drawn on its own over synthetic images with the uniforms its pass gives it, has
// the measurable property it is there for.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "egl_context.h"
#include "gl_program.h"
#include "shader_section.h"

namespace {

// Width and height of each image, depth map and render target here. The gradients divide by 63,
// its last index, and the tests' pixel regions are written out for 64, so a change of size means
// changing those too.
constexpr int kSize = 64;
// One step of an 8-bit channel. Tolerances are given in these levels, since a rendered value can
// be no finer than that.
constexpr float kLevel = 1.0f / 255.0f;
constexpr float kPi = 3.14159265f;

using Rgb = std::array<float, 3>;

// The weights add up to 1, so a grey keeps its own value as luma: 0.5 in all channels gives 0.5.
// The expected values for grey areas rely on this.
float Luma(const Rgb& c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }
// The plain spread between the largest and smallest channel, not divided by brightness. Mixing a
// colour toward grey by a factor therefore scales it by the same factor: {0.7, 0.3, 0.3} has 0.4,
// and half of the way to grey leaves 0.2.
float Saturation(const Rgb& c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }

// An 8-bit RGB image as GL stores it: row 0 at the bottom. Values are kept as the levels they
// are uploaded with, so statistics of an input are those of the texture the shader reads.
struct Image {
    int width = kSize;
    int height = kSize;
    // Starts out black. Render returns such an image when its program did not build, so callers
    // still have a full-sized one to measure.
    std::vector<Rgb> pixels = std::vector<Rgb>(kSize * kSize);

    // Row-major and unchecked: x and y must lie inside the image.
    Rgb& at(int x, int y) { return pixels[y * width + x]; }
    const Rgb& at(int x, int y) const { return pixels[y * width + x]; }
};

// Clamps, then rounds to the nearest level: 0.45 is 114.75 levels, becomes 115 and is kept as
// 0.45098. Render turns bytes back into floats with the same division by 255, which is what lets
// tests compare an output with its input for exact equality.
float Quantise(float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f; }

// Calls the function once per pixel, row by row from the bottom with x running fastest. The order
// matters for a function that carries state, as Noise's generator does.
Image Make(const std::function<Rgb(int x, int y)>& colour)
{
    Image image;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb c = colour(x, y);
            image.at(x, y) = {Quantise(c[0]), Quantise(c[1]), Quantise(c[2])};
        }
    }
    return image;
}

Image Flat(Rgb colour)
{
    return Make([=](int, int) { return colour; });
}

// Moderate colours, 0.25 to 0.65 per channel, so that no setting under test clips them.
Image Gradient()
{
    // Red rises with x and green with y while blue stays level, so luma and saturation both vary
    // over the image. Over all pixels each channel averages about 0.45, which makes the mean
    // colour grey.
    return Make([](int x, int y) { return Rgb{0.25f + 0.4f * x / 63.0f, 0.25f + 0.4f * y / 63.0f, 0.45f}; });
}

// A square of one colour on a background of another; the square covers [from, to) on both axes.
Image Square(Rgb background, Rgb square, int from, int to)
{
    return Make(
        [=](int x, int y) { return x >= from && x < to && y >= from && y < to ? square : background; });
}

// A one-pixel checkerboard: all of its energy at the highest frequency.
Image Checker(float low, float high)
{
    return Make([=](int x, int y) {
        // Direct neighbours differ in the parity of x + y, so each horizontal or vertical step is
        // the full high - low. HighFrequencyEnergy of the 0.2 and 0.8 board is thus about 0.6² =
        // 0.36.
        const float v = (x + y) % 2 == 0 ? low : high;
        return Rgb{v, v, v};
    });
}

// Grey noise from a fixed seed, 0.2 to 0.8: energy at every frequency.
Image Noise()
{
    // The standard fixes this generator's sequence, so the noise is the same with any library. The
    // remainder by 1000 runs from 0 to 999, and dividing by 999 makes both ends of the range
    // reachable.
    std::minstd_rand random(7);
    return Make([&](int, int) {
        const float v = 0.2f + 0.6f * static_cast<float>(random() % 1000) / 999.0f;
        return Rgb{v, v, v};
    });
}

// Half-open pixel rectangle [x0, x1) × [y0, y1).
struct Region {
    int x0, y0, x1, y1;
};
constexpr Region kWhole{0, 0, kSize, kSize};

// Averages value(x, y) over the region. The sum is kept in double so that thousands of small float
// terms don't lose precision. The region must hold at least one pixel, as the sum is divided by
// its area.
template <typename F> float MeanOver(const Region& r, F value)
{
    double sum = 0;
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) sum += value(x, y);
    }
    return static_cast<float>(sum / ((r.x1 - r.x0) * (r.y1 - r.y0)));
}

float MeanLuma(const Image& image, const Region& r = kWhole)
{
    return MeanOver(r, [&](int x, int y) { return Luma(image.at(x, y)); });
}

float MeanSaturation(const Image& image, const Region& r = kWhole)
{
    return MeanOver(r, [&](int x, int y) { return Saturation(image.at(x, y)); });
}

// Standard deviation of luma, in two passes: the mean first, then the mean squared distance from
// it. It is 0 for a flat image, so a test that divides by it needs an input with some variation.
float LumaDeviation(const Image& image, const Region& r = kWhole)
{
    const float mean = MeanLuma(image, r);
    return std::sqrt(MeanOver(r, [&](int x, int y) { return std::pow(Luma(image.at(x, y)) - mean, 2.0f); }));
}

Rgb MeanColour(const Image& image, const Region& r = kWhole)
{
    Rgb mean{};
    for (int c = 0; c < 3; ++c) mean[c] = MeanOver(r, [&](int x, int y) { return image.at(x, y)[c]; });
    return mean;
}

// Mean squared luma step between horizontal and vertical neighbours inside the region.
float HighFrequencyEnergy(const Image& image, const Region& r = kWhole)
{
    // Drops the last column and row so that the neighbours at x + 1 and y + 1 are still inside the
    // region. The region must be at least two pixels wide and high.
    const Region inner{r.x0, r.y0, r.x1 - 1, r.y1 - 1};
    return MeanOver(inner, [&](int x, int y) {
        const float l = Luma(image.at(x, y));
        return 0.5f *
            (std::pow(Luma(image.at(x + 1, y)) - l, 2.0f) + std::pow(Luma(image.at(x, y + 1)) - l, 2.0f));
    });
}

// The worst single channel of the worst pixel. Images hold whole levels divided by 255, so a
// result of 0.0f means that the bytes are identical, and kLevel means at most one step apart.
float MaxDifference(const Image& a, const Image& b, const Region& r = kWhole)
{
    float worst = 0;
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(a.at(x, y)[c] - b.at(x, y)[c]));
        }
    }
    return worst;
}

// Absolute differences, so that gains and losses don't cancel. For an output that is a straight
// mix of two images, this grows in proportion to the share of the mix.
float MeanDifference(const Image& a, const Image& b, const Region& r = kWhole)
{
    return MeanOver(r, [&](int x, int y) {
        float sum = 0;
        for (int c = 0; c < 3; ++c) sum += std::fabs(a.at(x, y)[c] - b.at(x, y)[c]);
        return sum / 3.0f;
    });
}

// Hue angle of a colour in degrees, 0 red, 120 green, 240 blue.
float HueDegrees(const Rgb& c)
{
    // Takes the colour's direction in the plane across the grey axis. Red {0.7, 0.3, 0.3} gives
    // atan2(0, 0.8) = 0; green {0.3, 0.7, 0.3} gives atan2(0.69, -0.4) = 120. Brightness and
    // saturation drop out, but a grey has no direction and its result means nothing.
    const float angle = std::atan2(std::sqrt(3.0f) * (c[1] - c[2]), 2.0f * c[0] - c[1] - c[2]) * 180.0f / kPi;
    // atan2 returns -180 to 180, so blue arrives as -120 and becomes 240. A hue just below red
    // comes out near 360, not near 0, so a plain comparison of angles doesn't work around red.
    return angle < 0 ? angle + 360.0f : angle;
}

// Prints a measured value under a tag shaped like the test runner's own, so that the numbers can
// be read when a test passes as well as when it fails.
void Figure(const std::string& text) { printf("[ figure   ] %s\n", text.c_str()); }

class Texture {
public:
    // Creation and destruction both call GL, so a context must be current each time. In the tests
    // the fixture's SetUp reaches Gpu::Get() before the body makes a texture.
    Texture() { glGenTextures(1, &id_); }
    ~Texture() { glDeleteTextures(1, &id_); }
    // The object owns its GL name. A copy would delete the same name a second time, so textures
    // are passed around by unique_ptr or plain pointer.
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
};

// Nearest filtering and clamped edges, as the renderer's frame textures have.
void SetFrameTextureParameters()
{
    // These calls act on the texture bound to the active unit, so the caller has to bind it first.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The default minifying filter wants mipmaps. With only level 0 uploaded the texture would be
    // incomplete and would sample as black, so this line is needed even where nothing is scaled
    // down.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

std::unique_ptr<Texture> ColourTexture(const Image& image)
{
    std::vector<unsigned char> bytes;
    for (const Rgb& p : image.pixels) {
        // Rounds instead of truncating: a level divided by 255 and multiplied back can land just
        // under the whole number, and truncation would lose a level there.
        for (float v : p) bytes.push_back(static_cast<unsigned char>(std::lround(v * 255.0f)));
    }
    auto texture = std::make_unique<Texture>();
    glBindTexture(GL_TEXTURE_2D, texture->id());
    SetFrameTextureParameters();
    // Rows of three-byte pixels are packed with no padding. The default alignment of 4 fits only
    // widths whose row length is a multiple of 4; 1 fits them all.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(
        GL_TEXTURE_2D, 0, GL_RGB, image.width, image.height, 0, GL_RGB, GL_UNSIGNED_BYTE, bytes.data());
    return texture;
}

// Window depth (0 near, 1 far) as the scene's depth attachment holds it.
std::unique_ptr<Texture> DepthTexture(const std::function<float(int x, int y)>& depth)
{
    // Scales 0..1 to the full 32-bit range. The constant is a double because a float can't hold
    // 4294967295 and would round it up to 2^32, one too many for a GLuint at depth 1. The function
    // must stay within 0 to 1.
    std::vector<GLuint> values;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x)
            values.push_back(static_cast<GLuint>(std::llround(depth(x, y) * 4294967295.0)));
    }
    auto texture = std::make_unique<Texture>();
    glBindTexture(GL_TEXTURE_2D, texture->id());
    SetFrameTextureParameters();
    // Depth textures are not part of core OpenGL ES 2.0 but come with an extension. If the driver
    // refuses the format, the glGetError check at the end of Render reports it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, kSize, kSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
        values.data());
    return texture;
}

// What one shader file is expected to declare. The test compares the whole map with what GL
// reports, so a variable too many, one too few or one of another type fails alike.
struct Interface {
    const char* file;
    std::map<std::string, GLenum> uniforms; // samplers included
};

// What the renderer sets for each program: sampler names and uniform component counts.
const Interface kInterfaces[] = {
    {"grading.glsl", {{"Diffuse", GL_SAMPLER_2D}}},
    {"fxaa.glsl",
        {{"Diffuse", GL_SAMPLER_2D}, {"u_texelDelta", GL_FLOAT_VEC3}, {"u_settings", GL_FLOAT_VEC3}}},
    {"colorCorrection.glsl",
        {{"Diffuse", GL_SAMPLER_2D}, {"u_settings", GL_FLOAT_VEC4}, {"u_settings1", GL_FLOAT}}},
    {"vignette.glsl", {{"Diffuse", GL_SAMPLER_2D}, {"u_settings", GL_FLOAT_VEC2}}},
    {"bloom.glsl",
        {{"Diffuse", GL_SAMPLER_2D}, {"BlurTexture", GL_SAMPLER_2D}, {"u_settings", GL_FLOAT_VEC2}}},
    {"bloom_blur.glsl", {{"Diffuse", GL_SAMPLER_2D}, {"u_Blur", GL_FLOAT_VEC3}}},
    {"bloom_darken.glsl", {{"Diffuse", GL_SAMPLER_2D}, {"u_settings", GL_FLOAT_VEC2}}},
    {"DOF.glsl",
        {{"Diffuse", GL_SAMPLER_2D}, {"BlurTexture", GL_SAMPLER_2D}, {"DepthTexture", GL_SAMPLER_2D},
            {"u_settings", GL_FLOAT_VEC3}}},
    {"DOF_blur.glsl", {{"Diffuse", GL_SAMPLER_2D}, {"u_Blur", GL_FLOAT_VEC2}}},
    {"emboss.glsl",
        {{"Diffuse", GL_SAMPLER_2D}, {"u_Resolution", GL_FLOAT_VEC2}, {"u_settings", GL_FLOAT_VEC3}}},
    {"trails.glsl",
        {{"Diffuse", GL_SAMPLER_2D}, {"PrevFrameTexture", GL_SAMPLER_2D}, {"u_settings", GL_FLOAT}}},
    {"sharpen.glsl", {{"Diffuse", GL_SAMPLER_2D}, {"u_settings", GL_FLOAT}, {"u_Resolution", GL_FLOAT_VEC2}}},
    // Drawn as it stands, without the per-pixel effects set into it, the frame passes the image on.
    {"combined.glsl", {{"Diffuse", GL_SAMPLER_2D}}},
};

// The texture units of the renderer's samplers.
const std::map<std::string, GLint> kSamplerUnits = {
    {"Diffuse", 0}, {"BlurTexture", 10}, {"DepthTexture", 11}, {"PrevFrameTexture", 12}};

// The log is the sign of failure, not the program: after a failed compile or link, program still
// holds a GL name. It is 0 only when the file's two stages could not be read.
struct Built {
    GLuint program = 0;
    std::string log; // empty when it compiled and linked
};

// `defines`: lines set before the fragment stage, as the renderer sets them for a variant.
Built Build(const std::string& file, const std::string& defines)
{
    Built built;
    const std::optional<std::string> text = shader_pack::ReadText(std::string(LV_SHADER_DIR) + file);
    const auto vertex = text ? shader_pack::Section(*text, shader_pack::Stage::Vertex) : std::nullopt;
    const auto fragment = text ? shader_pack::Section(*text, shader_pack::Stage::Fragment) : std::nullopt;
    if (!vertex || !fragment) {
        built.log = "cannot read both stages of " + file;
        return built;
    }
    built.program = BuildGlProgram(vertex->c_str(), (defines + *fragment).c_str(),
        [&built](const char* step, const char* infoLog) { built.log += std::string(step) + ": " + infoLog; });
    return built;
}

// The context and the programs, made once for the whole run.
class Gpu {
public:
    static Gpu& Get()
    {
        // Built on first use rather than at program start, and shared from then on by all tests in
        // the process.
        static Gpu gpu;
        return gpu;
    }

    // An empty string stands for a working context; the fixture checks it before each test.
    const std::string& error() const { return context_.error(); }

    const Built& Program(const std::string& file, const std::string& defines = "")
    {
        auto found = programs_.find(defines + file);
        if (found == programs_.end()) found = programs_.emplace(defines + file, Build(file, defines)).first;
        return found->second;
    }

private:
    test::EglContext context_;
    std::map<std::string, Built> programs_;
};

// A uniform to set before a draw. The number of values chooses the GL call, so it must be 1 to 4
// and match the size of the shader's variable.
struct Uniform {
    std::string name;
    std::vector<float> values;
};

// The texture is borrowed: the caller has to keep it alive until Render returns.
struct Input {
    std::string sampler;
    const Texture* texture;
};

// One full-screen draw of a program into a fresh target of the given size (kSize × kSize unless
// said), read back.
struct Target {
    int width = kSize;
    int height = kSize;
    std::string defines; // of the program's variant
};
Image Render(const std::string& file, const std::vector<Input>& inputs, const std::vector<Uniform>& uniforms,
    const Target& size = {})
{
    Image result{size.width, size.height, std::vector<Rgb>(static_cast<size_t>(size.width * size.height))};
    const Built& built = Gpu::Get().Program(file, size.defines);
    if (!built.log.empty()) {
        ADD_FAILURE() << file << ": " << built.log;
        return result;
    }

    Texture target;
    glBindTexture(GL_TEXTURE_2D, target.id());
    SetFrameTextureParameters();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.id(), 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, size.width, size.height);

    glUseProgram(built.program);
    for (const Input& input : inputs) {
        const GLint unit = kSamplerUnits.at(input.sampler);
        glUniform1i(glGetUniformLocation(built.program, input.sampler.c_str()), unit);
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, input.texture->id());
    }
    glActiveTexture(GL_TEXTURE0);
    for (const Uniform& uniform : uniforms) {
        const GLint location = glGetUniformLocation(built.program, uniform.name.c_str());
        EXPECT_NE(location, -1) << file << " has no " << uniform.name;
        const std::vector<float>& v = uniform.values;
        switch (v.size()) {
        case 1:
            glUniform1fv(location, 1, v.data());
            break;
        case 2:
            glUniform2fv(location, 1, v.data());
            break;
        case 3:
            glUniform3fv(location, 1, v.data());
            break;
        default:
            glUniform4fv(location, 1, v.data());
            break;
        }
    }

    // The host's quad: a triangle strip over the whole target, texture (0,0) at the lower left.
    const GLfloat positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    const GLfloat texCoords[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    std::vector<unsigned char> bytes(result.pixels.size() * 4);
    glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    for (size_t i = 0; i < result.pixels.size(); ++i) {
        for (int c = 0; c < 3; ++c) result.pixels[i][c] = bytes[i * 4 + c] / 255.0f;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << file;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return result;
}

// A program that reads only the scene copy.
Image Filter(const std::string& file, const Image& image, const std::vector<Uniform>& uniforms)
{
    // Held in a local so that the texture outlives the draw. Render returns pixels already read
    // back, so it can go afterwards.
    const auto scene = ColourTexture(image);
    return Render(file, {{"Diffuse", scene.get()}}, uniforms);
}

// One horizontal and one vertical draw, as the blur passes make them; bloom_blur's step also
// carries the radius.
Image BlurPair(const std::string& file, const Image& image, std::optional<float> radius)
{
    // Builds the step of one texel along one axis. With a radius it has three components, as
    // bloom_blur declares u_Blur; without one it has two, as DOF_blur does.
    const auto step = [&](float x, float y) {
        std::vector<float> v{x, y};
        if (radius) v.push_back(*radius);
        return v;
    };
    // The first draw is read back and uploaded again for the second, so the result is rounded to 8
    // bits between the two.
    const Image across = Filter(file, image, {{"u_Blur", step(1.0f / kSize, 0)}});
    return Filter(file, across, {{"u_Blur", step(0, 1.0f / kSize)}});
}

class ShaderPack : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so without a context each test
    // fails with the context's message instead of making GL calls.
    void SetUp() override { ASSERT_EQ(Gpu::Get().error(), ""); }
};

class ShaderInterface : public ShaderPack, public testing::WithParamInterface<Interface> { };

TEST_P(ShaderInterface, LinksAndDeclaresExactlyItsSamplersAndUniforms)
{
    const Interface& expected = GetParam();
    const Built& built = Gpu::Get().Program(expected.file);
    ASSERT_EQ(built.log, "");

    // The file is read again because Built keeps only the program and the log. Two of the rules
    // concern the text itself and can't be asked of a linked program.
    const std::string text = shader_pack::ReadText(std::string(LV_SHADER_DIR) + expected.file).value_or("");
    const std::string fragment = shader_pack::Section(text, shader_pack::Stage::Fragment).value_or("");
    EXPECT_NE(fragment.find("precision highp float;"), std::string::npos);
    // Without a version line the text is compiled as GLSL ES 1.00.
    EXPECT_EQ(text.find("#version"), std::string::npos);

    // Collects name and type of the active variables. One lambda serves both kinds because
    // glGetActiveUniform and glGetActiveAttrib take the same parameters. Active means used: a
    // uniform that is declared but has no effect can be removed by the compiler and then counts as
    // missing.
    const auto active = [&](GLenum count, auto query) {
        GLint n = 0;
        glGetProgramiv(built.program, count, &n);
        std::map<std::string, GLenum> found;
        for (GLint i = 0; i < n; ++i) {
            char name[256] = {};
            GLint size = 0;
            GLenum type = 0;
            query(built.program, i, sizeof name, nullptr, &size, &type, name);
            // A size of 1 rules out arrays, which Render has no way to set.
            EXPECT_EQ(size, 1) << name;
            found[name] = type;
        }
        return found;
    };
    EXPECT_EQ(active(GL_ACTIVE_UNIFORMS, glGetActiveUniform), expected.uniforms);
    const std::map<std::string, GLenum> attributes = {
        {"a_Position", GL_FLOAT_VEC2}, {"a_TexCoord", GL_FLOAT_VEC2}};
    EXPECT_EQ(active(GL_ACTIVE_ATTRIBUTES, glGetActiveAttrib), attributes);
    // The linked program must really have the two locations that Render uses unasked.
    EXPECT_EQ(glGetAttribLocation(built.program, "a_Position"), 0);
    EXPECT_EQ(glGetAttribLocation(built.program, "a_TexCoord"), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryFile, ShaderInterface, testing::ValuesIn(kInterfaces),
    [](const testing::TestParamInfo<Interface>& info) {
        // Test names may not contain dots, so the extension is cut off: bloom_blur.glsl becomes
        // bloom_blur. Two files that differ only in extension would clash.
        const std::string file = info.param.file;
        return file.substr(0, file.find('.'));
    });

TEST_F(ShaderPack, GradingPassesTheImageThrough)
{
    const Image input = Gradient();
    EXPECT_EQ(MaxDifference(Filter("grading.glsl", input, {}), input), 0.0f);
}

TEST_F(ShaderPack, VignetteDarkensCornersMoreWithMorePower)
{
    const Image grey = Flat({0.8f, 0.8f, 0.8f});
    const Region centre{28, 28, 36, 36};
    const Region corners[] = {{0, 0, 4, 4}, {60, 0, 64, 4}, {0, 60, 4, 64}, {60, 60, 64, 64}};
    // The first round, power 0, doesn't compare with this but checks for an unchanged image and
    // leaves a ratio of 1. Power 0.5 must therefore come in below 0.9, and each further power at
    // least 0.1 below the one before.
    float previous = 2.0f;
    for (float power : {0.0f, 0.5f, 1.0f, 2.0f}) {
        const Image out = Filter("vignette.glsl", grey, {{"u_settings", {power, 1.0f}}});
        float corner = 0;
        for (const Region& r : corners) corner += MeanLuma(out, r) / 4.0f;
        const float ratio = corner / MeanLuma(out, centre);
        Figure("vignette power " + std::to_string(power) + ": corner / centre " + std::to_string(ratio));
        if (power == 0.0f) {
            EXPECT_EQ(MaxDifference(out, grey), 0.0f);
        } else {
            EXPECT_LT(ratio, previous - 0.1f) << "power " << power;
        }
        // Allows the centre to lose about two and a half levels of 0.8. Without this check,
        // darkening the whole picture could pass as a vignette.
        EXPECT_GT(MeanLuma(out, centre), 0.79f) << "the centre stays lit";
        previous = ratio;
    }
}

TEST_F(ShaderPack, VignetteAspectStretchesTheHorizontalDistance)
{
    const Image grey = Flat({0.8f, 0.8f, 0.8f});
    // Strips at the middle of each edge. All four lie equally far from the centre, so at aspect 1
    // sides and ends must match, and any gap at aspect 2 comes from the stretched horizontal
    // distance.
    const Region leftRight[] = {{0, 28, 4, 36}, {60, 28, 64, 36}};
    const Region bottomTop[] = {{28, 0, 36, 4}, {28, 60, 36, 64}};
    for (float aspect : {1.0f, 2.0f}) {
        const Image out = Filter("vignette.glsl", grey, {{"u_settings", {0.5f, aspect}}});
        const float sides = (MeanLuma(out, leftRight[0]) + MeanLuma(out, leftRight[1])) / 2.0f;
        const float ends = (MeanLuma(out, bottomTop[0]) + MeanLuma(out, bottomTop[1])) / 2.0f;
        Figure("vignette aspect " + std::to_string(aspect) + ": sides " + std::to_string(sides) +
            ", top and bottom " + std::to_string(ends));
        if (aspect == 1.0f) {
            EXPECT_NEAR(sides, ends, kLevel);
        } else {
            EXPECT_LT(sides, ends - 0.1f);
        }
    }
}

struct ColourCase {
    const char* name;
    Image input;
    std::array<float, 4> settings; // brightness, saturation, contrast, gamma
    float hue;                     // in turns
    // Each case brings its own check, made by one of the small factories in the test, since each
    // setting is measured by a different property.
    std::function<void(const Image& in, const Image& out)> check;
};

TEST_F(ShaderPack, ColourCorrectionMovesEachPropertyAsItsSettingSays)
{
    const Image gradient = Gradient();
    // Hue needs a colour of its own, because the gradient averages to grey and has no hue to
    // measure. This red starts at 0 degrees, so the angle found afterwards is the turn itself.
    const Image red = Flat({0.7f, 0.3f, 0.3f});
    const auto unchanged = [](const Image& in, const Image& out) {
        EXPECT_LE(MaxDifference(out, in), 2 * kLevel);
    };
    const auto brightness = [](float delta) {
        // The inner lambda copies the expected value. It runs only in the loop further down, when
        // the outer lambda's parameter is long gone.
        return [=](const Image& in, const Image& out) {
            EXPECT_NEAR(MeanLuma(out) - MeanLuma(in), delta, 0.01f);
        };
    };
    const auto saturation = [](float factor) {
        return [=](const Image& in, const Image& out) {
            EXPECT_NEAR(MeanSaturation(out), factor * MeanSaturation(in), 0.01f);
        };
    };
    const auto contrast = [](float factor) {
        return [=](const Image& in, const Image& out) {
            EXPECT_NEAR(LumaDeviation(out) / LumaDeviation(in), factor, 0.05f);
        };
    };
    const auto gamma = [](float g) {
        return [=](const Image& in, const Image& out) {
            // Raises each channel of each pixel to 1/g and averages afterwards; the mean of the
            // powers is not the power of the mean. As a guide, 0.45 becomes about 0.67 at gamma 2
            // and about 0.20 at gamma 0.5.
            const float expected = MeanOver(kWhole, [&](int x, int y) {
                const Rgb& c = in.at(x, y);
                return Luma({std::pow(c[0], 1 / g), std::pow(c[1], 1 / g), std::pow(c[2], 1 / g)});
            });
            EXPECT_NEAR(MeanLuma(out), expected, 2 * kLevel);
            // Makes sure that the setting had a visible effect, whichever way it moves the
            // picture.
            EXPECT_GT(std::fabs(MeanLuma(out) - MeanLuma(in)), 0.1f);
        };
    };
    const auto hue = [](float degrees) {
        return [=](const Image& in, const Image& out) {
            // The setting is in turns: 85/255 is a third of one, so 120 degrees, and 1/12 is 30.
            EXPECT_NEAR(HueDegrees(MeanColour(out)), degrees, 2.0f);
            const auto grey = [](const Image& image) {
                const Rgb mean = MeanColour(image);
                return mean[0] + mean[1] + mean[2];
            };
            EXPECT_NEAR(grey(out), grey(in), 3 * kLevel) << "a turn about the grey axis keeps r + g + b";
        };
    };
    const ColourCase cases[] = {
        {"neutral", gradient, {0, 1, 1, 1}, 0, unchanged},
        {"brighter", gradient, {0.2f, 1, 1, 1}, 0, brightness(0.2f)},
        {"darker", gradient, {-0.2f, 1, 1, 1}, 0, brightness(-0.2f)},
        {"grey", gradient, {0, 0, 1, 1}, 0, saturation(0)},
        {"half saturation", gradient, {0, 0.5f, 1, 1}, 0, saturation(0.5f)},
        {"more saturation", gradient, {0, 1.5f, 1, 1}, 0, saturation(1.5f)},
        {"more contrast", gradient, {0, 1, 2, 1}, 0, contrast(2)},
        {"less contrast", gradient, {0, 1, 0.5f, 1}, 0, contrast(0.5f)},
        {"gamma 2", gradient, {0, 1, 1, 2}, 0, gamma(2)},
        {"gamma 0.5", gradient, {0, 1, 1, 0.5f}, 0, gamma(0.5f)},
        {"hue 30 degrees", red, {0, 1, 1, 1}, 1 / 12.0f, hue(30)},
        {"hue 85 of 255", red, {0, 1, 1, 1}, 85 / 255.0f, hue(120)},
        {"hue 170 of 255", red, {0, 1, 1, 1}, 170 / 255.0f, hue(240)},
        {"hue full turn", red, {0, 1, 1, 1}, 1, unchanged},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> settings(c.settings.begin(), c.settings.end());
        const Image out =
            Filter("colorCorrection.glsl", c.input, {{"u_settings", settings}, {"u_settings1", {c.hue}}});
        Figure(std::string("colour correction ") + c.name + ": mean luma " +
            std::to_string(MeanLuma(c.input)) + " -> " + std::to_string(MeanLuma(out)) + ", saturation " +
            std::to_string(MeanSaturation(c.input)) + " -> " + std::to_string(MeanSaturation(out)) +
            ", deviation " + std::to_string(LumaDeviation(c.input)) + " -> " +
            std::to_string(LumaDeviation(out)) + ", hue " + std::to_string(HueDegrees(MeanColour(out))));
        c.check(c.input, out);
    }
}

// A straight edge through the image centre at an angle, white on its left-hand side: signed
// distance of a point from it, in pixels.
float FromEdge(float degrees, float x, float y)
{
    // The edge runs in the direction (cos a, sin a), and this is its cross product with the vector
    // from the centre to the point. The direction has length 1, so the result is in pixels. At 0
    // degrees it is simply y - 32: positive above the edge, the white side.
    const float a = degrees * kPi / 180.0f;
    return std::cos(a) * (y - kSize / 2.0f) - std::sin(a) * (x - kSize / 2.0f);
}

// The edge drawn without anti-aliasing.
Image AliasedEdge(float degrees)
{
    return Make([=](int x, int y) {
        // Decides by the pixel's centre alone, all or nothing, which gives the staircase that the
        // filter is there to smooth.
        const float v = FromEdge(degrees, x + 0.5f, y + 0.5f) > 0 ? 1.0f : 0.0f;
        return Rgb{v, v, v};
    });
}

// The edge with each pixel at its covered fraction, from 8 × 8 samples.
Image CoveredEdge(float degrees)
{
    return Make([=](int x, int y) {
        // Counts the samples on the white side. i % 8 and i / 8 give the column and row of the 8 ×
        // 8 grid, and the added 0.5 puts each sample in the middle of its cell. With 32 of 64 on
        // the white side, the pixel is 0.5.
        int covered = 0;
        for (int i = 0; i < 64; ++i)
            covered += FromEdge(degrees, x + (i % 8 + 0.5f) / 8, y + (i / 8 + 0.5f) / 8) > 0;
        const float v = covered / 64.0f;
        return Rgb{v, v, v};
    });
}

// Squared luma error against the covered edge: the energy of the staircase.
float StairEnergy(const Image& image, const Image& covered)
{
    return MeanOver(
        kWhole, [&](int x, int y) { return std::pow(Luma(image.at(x, y)) - Luma(covered.at(x, y)), 2.0f); });
}

// Largest change of a pixel whose centre lies more than `beyond` pixels from the edge.
float ChangeAwayFromEdge(const Image& out, const Image& in, float degrees, float beyond)
{
    float worst = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Measures at the pixel centre, as AliasedEdge does. Each pixel that qualifies is then
            // compared as a region of one.
            if (std::fabs(FromEdge(degrees, x + 0.5f, y + 0.5f)) > beyond) {
                worst = std::max(worst, MaxDifference(out, in, {x, y, x + 1, y + 1}));
            }
        }
    }
    return worst;
}

// As the pass sets them, with the default settings: span 8, reduces 1/8 and 1/128.
std::vector<Uniform> FxaaUniforms(float maxSpan, float thirdTexelComponent)
{
    // The first two components are the size of a texel. The third is left to the caller so that a
    // test can show it has no influence.
    return {{"u_texelDelta", {1.0f / kSize, 1.0f / kSize, thirdTexelComponent}},
        {"u_settings", {maxSpan, 1 / 8.0f, 1 / 128.0f}}};
}

TEST_F(ShaderPack, FxaaSmoothsStaircaseEdges)
{
    // Shallow and steep, rising and falling.
    for (float degrees : {20.0f, 35.0f, 70.0f, 110.0f, 160.0f}) {
        SCOPED_TRACE("edge at " + std::to_string(degrees) + " degrees");
        const Image aliased = AliasedEdge(degrees);
        const Image out = Filter("fxaa.glsl", aliased, FxaaUniforms(8, 0));
        const float before = StairEnergy(aliased, CoveredEdge(degrees));
        const float after = StairEnergy(out, CoveredEdge(degrees));
        Figure("fxaa edge at " + std::to_string(degrees) + " degrees: stair energy " +
            std::to_string(before) + " -> " + std::to_string(after));
        // At least a quarter of the error against the properly covered edge must go. The exact
        // check after it keeps the filter from earning that by blurring the rest of the picture.
        EXPECT_LT(after, 0.75f * before);
        EXPECT_EQ(ChangeAwayFromEdge(out, aliased, degrees, 3), 0.0f);
        // No span, no search: the image stays as it is.
        EXPECT_EQ(MaxDifference(Filter("fxaa.glsl", aliased, FxaaUniforms(0, 0)), aliased), 0.0f);
    }
}

TEST_F(ShaderPack, FxaaLeavesFlatAreas)
{
    // Both ends of the range, and a colour whose channels all differ. Where all samples are equal
    // there is nothing to blend, so the result has to be exact.
    for (const Rgb& colour : {Rgb{0, 0, 0}, Rgb{0.3f, 0.5f, 0.7f}, Rgb{1, 1, 1}}) {
        const Image flat = Flat(colour);
        EXPECT_EQ(MaxDifference(Filter("fxaa.glsl", flat, FxaaUniforms(8, 0)), flat), 0.0f);
    }
}

TEST_F(ShaderPack, FxaaIgnoresTheThirdTexelComponent)
{
    // The reference is drawn with 0 as the third component. The values tried against it are large
    // enough that using them as a sampling offset would move the samples far across the image.
    const Image aliased = AliasedEdge(35);
    const Image reference = Filter("fxaa.glsl", aliased, FxaaUniforms(8, 0));
    for (float third : {1.0f, -1000.0f, 1e6f}) {
        EXPECT_EQ(MaxDifference(Filter("fxaa.glsl", aliased, FxaaUniforms(8, third)), reference), 0.0f)
            << third;
    }
}

struct DarkenCase {
    float darkness;
    float chroma;
    float whiteKept;  // luma kept of the white spot, at least
    float orangeKept; // of the orange spot: its luma 0.78 above the threshold, scaled to 0..1
    bool orangeTinted;
    float midKept;  // of the mid-grey area (0.5)
    float darkKept; // of the background (0.2)
};

TEST_F(ShaderPack, BloomDarkenKeepsOnlyBrightParts)
{
    // Dark background 0.2, a white spot, an orange spot and a mid-grey area.
    const Region white{8, 8, 16, 16}, orange{40, 40, 48, 48}, mid{8, 40, 16, 48}, dark{24, 24, 32, 32};
    // Bright but not grey: its luma is about 0.78 and its saturation 0.4, so both the amount kept
    // and the tint can be measured.
    const Rgb orangeColour{1.0f, 0.7f, 0.6f};
    const Image input = Make([&](int x, int y) {
        const auto in = [&](const Region& r) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; };
        if (in(white)) return Rgb{1, 1, 1};
        if (in(orange)) return orangeColour;
        if (in(mid)) return Rgb{0.5f, 0.5f, 0.5f};
        return Rgb{0.2f, 0.2f, 0.2f};
    });
    // The expected luma is the part above the threshold, scaled to 0..1, times the luma itself.
    // For orange at 0.6 that is 0.178 / 0.4 × 0.778, about 0.35. At 0 it is simply the square:
    // 0.61 for orange, 0.25 for the mid grey and 0.04 for the background. At 0.9 orange lies below
    // the threshold and goes black.
    const float orangeLuma = Luma(orangeColour);
    const DarkenCase cases[] = {
        {0.6f, 1, 0.99f, (orangeLuma - 0.6f) / 0.4f * orangeLuma, true, 0, 0},
        {0.6f, 0, 0.99f, (orangeLuma - 0.6f) / 0.4f * orangeLuma, false, 0, 0},
        {0.9f, 1, 0.99f, 0, false, 0, 0},
        {0.0f, 1, 0.99f, orangeLuma * orangeLuma, true, 0.25f, 0.04f},
    };
    for (const DarkenCase& c : cases) {
        SCOPED_TRACE("darkness " + std::to_string(c.darkness) + " chroma " + std::to_string(c.chroma));
        const Image out = Filter("bloom_darken.glsl", input, {{"u_settings", {c.darkness, c.chroma}}});
        Figure("bloom_darken darkness " + std::to_string(c.darkness) + " chroma " + std::to_string(c.chroma) +
            ": white " + std::to_string(MeanLuma(out, white)) + ", orange " +
            std::to_string(MeanLuma(out, orange)) + " (saturation " +
            std::to_string(MeanSaturation(out, orange)) + "), mid grey " +
            std::to_string(MeanLuma(out, mid)) + ", dark " + std::to_string(MeanLuma(out, dark)));
        EXPECT_GE(MeanLuma(out, white), c.whiteKept);
        EXPECT_NEAR(MeanLuma(out, orange), c.orangeKept, 2 * kLevel);
        // Compares two yes-or-no answers. Orange counts as untinted both when chroma is 0 and when
        // the threshold has turned it black.
        EXPECT_EQ(MeanSaturation(out, orange) > 0.05f, c.orangeTinted);
        EXPECT_NEAR(MeanLuma(out, mid), c.midKept, 2 * kLevel);
        EXPECT_NEAR(MeanLuma(out, dark), c.darkKept, 2 * kLevel);
    }
}

// Root mean square distance of the light from the image centre, in pixels.
float Spread(const Image& image)
{
    // Luma serves as weight, so the image must hold some light. Distances run from the image
    // centre and not from the light's own, so the measure suits only light placed symmetrically
    // around it.
    double weight = 0, moment = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float l = Luma(image.at(x, y));
            const float dx = x + 0.5f - kSize / 2.0f, dy = y + 0.5f - kSize / 2.0f;
            weight += l;
            moment += l * (dx * dx + dy * dy);
        }
    }
    return static_cast<float>(std::sqrt(moment / weight));
}

// One blur setting and its limits. No radius means the shader whose step has only two components.
struct BlurCase {
    const char* file;
    std::optional<float> radius;
    float sigma;     // of one draw, in pixels: the radius' share of the height, or depth of field's
    float maxEnergy; // high-frequency energy of noise, against the input's
};

TEST_F(ShaderPack, BlurPairsSpreadLightAndRemoveFineDetail)
{
    // Covers 30 to 33 on both axes, centred on 32 as Spread requires. Its pixels lie 0.5 or 1.5
    // from the centre on each axis, so its squared spread is 2.5.
    const Image spot = Square({0, 0, 0}, {1, 1, 1}, 30, 34);
    const Image noise = Noise();
    // A draw's kernel is a Gaussian cut at 2.5 standard deviations and lowered to 0 there: its
    // variance is 0.8 sigma² per axis, so a pair adds 1.6 sigma² to the spot's squared spread.
    const BlurCase cases[] = {
        {"bloom_blur.glsl", 0.0f, 0.0f, 1.0f},
        {"bloom_blur.glsl", 4.0f, 4.0f * kSize / 200.0f, 0.1f},
        {"bloom_blur.glsl", 10.0f, 10.0f * kSize / 200.0f, 0.01f},
        {"DOF_blur.glsl", std::nullopt, kSize / 100.0f, 0.8f},
    };
    for (const BlurCase& c : cases) {
        const std::string name =
            std::string(c.file) + (c.radius ? " radius " + std::to_string(*c.radius) : "");
        SCOPED_TRACE(name);
        const Image spread = BlurPair(c.file, spot, c.radius);
        const Image smooth = BlurPair(c.file, noise, c.radius);
        const float energy = HighFrequencyEnergy(smooth) / HighFrequencyEnergy(noise);
        // Squared spreads add up under a blur. With radius 10, sigma is 3.2 pixels and the pair
        // adds 1.6 × 10.24 = 16.4 to the spot's 2.5, so about 4.35 pixels are expected.
        const float expected = std::sqrt(Spread(spot) * Spread(spot) + 1.6f * c.sigma * c.sigma);
        Figure(name + ": spot spread " + std::to_string(Spread(spot)) + " -> " +
            std::to_string(Spread(spread)) + " px (" + std::to_string(expected) + " expected), peak " +
            std::to_string(MeanLuma(spread, {31, 31, 33, 33})) + ", high-frequency energy x " +
            std::to_string(energy));
        EXPECT_NEAR(Spread(spread), expected, 0.05f * expected);
        EXPECT_NEAR(MeanLuma(spread), MeanLuma(spot), 2 * kLevel) << "the blur keeps the light";
        EXPECT_NEAR(MeanLuma(smooth), MeanLuma(noise), 2 * kLevel);
        EXPECT_LE(energy, c.maxEnergy);
        // An absent radius doesn't equal 0, so the depth of field blur skips this. A radius of 0
        // must return the spot unchanged.
        if (c.radius == 0.0f) {
            EXPECT_EQ(MaxDifference(spread, spot), 0.0f);
        }
    }
}

struct Glow {
    float ringGain;       // mean luma added around the spot
    float ringSaturation; // mean saturation there
};

// The bloom pass's chain over a bright spot on a dark scene: darken, two blur pairs (radius 6,
// two pixels a draw at this size), then the composite. Chroma goes to the darkening and to the composite, as
// the pass sets it.
Glow Bloom(const Rgb& spotColour, float power, float chroma)
{
    const Image scene = Square({0.05f, 0.05f, 0.05f}, spotColour, 28, 36);
    // The threshold of 0.3 removes the 0.05 background entirely, so all light in the layer, and
    // with it the glow, comes from the spot.
    Image layer = Filter("bloom_darken.glsl", scene, {{"u_settings", {0.3f, chroma}}});
    for (int pair = 0; pair < 2; ++pair) layer = BlurPair("bloom_blur.glsl", layer, 6.0f);
    const auto sceneTexture = ColourTexture(scene);
    const auto layerTexture = ColourTexture(layer);
    const Image out =
        Render("bloom.glsl", {{"Diffuse", sceneTexture.get()}, {"BlurTexture", layerTexture.get()}},
            {{"u_settings", {power, chroma}}});
    // The ring 2 to 6 pixels outside the spot, left and right of it.
    const Region ring[] = {{22, 28, 26, 36}, {38, 28, 42, 36}};
    // Zeroed first, because the loop adds up half of each side's value to form their average.
    Glow glow{};
    for (const Region& r : ring) {
        glow.ringGain += (MeanLuma(out, r) - MeanLuma(scene, r)) / 2.0f;
        // The scene is grey in the ring, so any saturation found there was brought by the glow.
        glow.ringSaturation += MeanSaturation(out, r) / 2.0f;
    }
    Figure("bloom power " + std::to_string(power) + " chroma " + std::to_string(chroma) + ": ring gain " +
        std::to_string(glow.ringGain) + ", ring saturation " + std::to_string(glow.ringSaturation));
    return glow;
}

// Bloom's first step on the fast path, bloom_darken.glsl with BLOCK: each pixel of a target of
// the frame's size divided by BLOCK (rounded up) is the average of the darkened frame texels of
// its square, as the frame darkened whole and then averaged in squares would be; where a side's
// length is no multiple of BLOCK the last pixel averages only the texels that are there, so the
// layer's light is the darkened frame's. Squares of 2 and 4, frames whose sides leave each
// remainder, with lights of a texel on the last row and column.
TEST_F(ShaderPack, BloomsLayerAveragesTheDarkenedTexelsOfEachSquare)
{
    const std::vector<Uniform> settings = {{"u_settings", {0.4f, 0.7f}}};
    for (const auto& [width, height] : {std::pair{16, 10}, std::pair{17, 11}, std::pair{19, 18}}) {
        Image frame{width, height, std::vector<Rgb>(static_cast<size_t>(width * height))};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // A dim ramp, with lights of a texel here and there and at the far edges.
                const bool light = (x * 7 + y * 3) % 11 == 0 || x == width - 1 || y == height - 1;
                const float base =
                    0.1f + 0.4f * static_cast<float>(x + y) / static_cast<float>(width + height);
                frame.at(x, y) = light ? Rgb{1.0f, Quantise(0.5f + 0.02f * static_cast<float>(y)), 0.8f}
                                       : Rgb{Quantise(base), Quantise(base * 0.8f), Quantise(base * 1.2f)};
            }
        }
        const auto texture = ColourTexture(frame);
        const Image darkened =
            Render("bloom_darken.glsl", {{"Diffuse", texture.get()}}, settings, {width, height, ""});
        std::vector<Uniform> layerUniforms = settings;
        layerUniforms.push_back({"u_Resolution", {static_cast<float>(width), static_cast<float>(height)}});
        for (const int block : {2, 4}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + ", squares of " +
                std::to_string(block));
            const Target small = {(width + block - 1) / block, (height + block - 1) / block,
                "#define BLOCK " + std::to_string(block) + "\n"};
            const Image layer =
                Render("bloom_darken.glsl", {{"Diffuse", texture.get()}}, layerUniforms, small);
            float largest = 0.0f;
            double lightIn = 0.0, lightOut = 0.0;
            for (int y = 0; y < small.height; ++y) {
                for (int x = 0; x < small.width; ++x) {
                    Rgb sum{};
                    int texels = 0;
                    for (int below = block * y; below < std::min(block * (y + 1), height); ++below) {
                        for (int beside = block * x; beside < std::min(block * (x + 1), width); ++beside) {
                            for (int c = 0; c < 3; ++c) sum[c] += darkened.at(beside, below)[c];
                            ++texels;
                        }
                    }
                    for (int c = 0; c < 3; ++c) {
                        const float mean = sum[c] / static_cast<float>(texels);
                        largest = std::max(largest, std::abs(layer.at(x, y)[c] - mean));
                        lightOut += layer.at(x, y)[c] * texels;
                        lightIn += sum[c];
                    }
                }
            }
            EXPECT_GT(lightIn, 1.0);
            EXPECT_LE(largest, 1.01f * kLevel);
            EXPECT_NEAR(lightOut / lightIn, 1.0, 0.005);
        }
    }
}

TEST_F(ShaderPack, BloomAddsLightAroundBrightSpotsMoreWithMorePower)
{
    const Rgb white{1, 1, 1};
    // With power 0 the blurred layer must add nothing, give or take one level.
    EXPECT_NEAR(Bloom(white, 0, 1).ringGain, 0.0f, kLevel);
    const Glow normal = Bloom(white, 1, 1);
    EXPECT_GT(normal.ringGain, 0.05f);
    // Doubling the power should nearly double the light. Asking for 1.8 times leaves room for
    // rounding to 8 bits.
    EXPECT_GT(Bloom(white, 2, 1).ringGain, 1.8f * normal.ringGain);
}

TEST_F(ShaderPack, BloomChromaSetsTheSaturationOfTheGlow)
{
    // The tests use power 2 to make the glow strong enough for its saturation to stand well clear
    // of single levels. The floor of 0.02 keeps the ratio checked last from resting on rounding.
    const Rgb red{1.0f, 0.4f, 0.4f};
    EXPECT_LT(Bloom(red, 2, 0).ringSaturation, kLevel);
    const float normal = Bloom(red, 2, 1).ringSaturation;
    EXPECT_GT(normal, 0.02f);
    EXPECT_GT(Bloom(red, 2, 2).ringSaturation, 1.5f * normal);
}

// Depth of field over a fine checkerboard whose blurred copy comes from two DOF_blur pairs.
// Returns the fraction of the way from the sharp image to the blurred one, per region.
class DepthOfField {
public:
    // Renders while being constructed, so an object of this class can only be made inside a test,
    // once SetUp has found a working context.
    DepthOfField()
        : sharp_(Checker(0.2f, 0.8f))
        , blurred_(sharp_)
    {
        for (int pair = 0; pair < 2; ++pair) blurred_ = BlurPair("DOF_blur.glsl", blurred_, std::nullopt);
    }

    // Uploads the three textures anew for each draw and holds them until Render has read the
    // result. The settings are focus distance, near and far, in that order.
    Image Draw(const std::function<float(int x, int y)>& depth, const std::array<float, 3>& settings) const
    {
        const auto sharp = ColourTexture(sharp_);
        const auto blurred = ColourTexture(blurred_);
        const auto depthTexture = DepthTexture(depth);
        return Render("DOF.glsl",
            {{"Diffuse", sharp.get()}, {"BlurTexture", blurred.get()}, {"DepthTexture", depthTexture.get()}},
            {{"u_settings", {settings[0], settings[1], settings[2]}}});
    }

    float BlurAmount(const Image& out, const Region& r) const
    {
        // For a straight mix this is the share of the blurred copy: 0 for the sharp image, 1 for
        // the blurred one. The two must differ within the region, which a checkerboard and its
        // blur do.
        return MeanDifference(out, sharp_, r) / MeanDifference(blurred_, sharp_, r);
    }
    float SharpnessKept(const Image& out, const Region& r) const
    {
        // Energy goes with the square of contrast, so a picture with half of the checkerboard's
        // contrast left keeps a quarter of it.
        return HighFrequencyEnergy(out, r) / HighFrequencyEnergy(sharp_, r);
    }
    const Image& sharp() const { return sharp_; }
    const Image& blurred() const { return blurred_; }

private:
    // Declared first because blurred_ starts as a copy of it, and members are initialised in the
    // order of declaration.
    Image sharp_;
    Image blurred_;
};

constexpr std::array<float, 3> kDofDefaults{0.3f, 0.05f, 1.0f}; // focus distance, near, far

TEST_F(ShaderPack, DepthOfFieldKeepsTheFocusSharpAndBlursElsewhere)
{
    const DepthOfField dof;
    // Three bands across the image: in front of the focus beyond near, at it, far behind it.
    const Image out = dof.Draw([](int x, int) { return x < 21 ? 0.2f : x < 43 ? 0.3f : 1.0f; }, kDofDefaults);
    // Each region stops at least a pixel or two short of its band's borders, so that it holds a
    // single depth.
    const Region front{2, 0, 19, kSize}, focus{23, 0, 41, kSize}, behind{45, 0, 62, kSize};
    Figure("DOF sharpness kept: in front " + std::to_string(dof.SharpnessKept(out, front)) + ", at focus " +
        std::to_string(dof.SharpnessKept(out, focus)) + ", far " +
        std::to_string(dof.SharpnessKept(out, behind)) + " (the blurred copy " +
        std::to_string(dof.SharpnessKept(dof.blurred(), behind)) + ")");
    EXPECT_EQ(MaxDifference(out, dof.sharp(), focus), 0.0f);
    // Depth 0.2 is 0.1 in front of the focus, twice the near distance of 0.05, so the blur is
    // complete. The far band is only 0.7 behind with far at 1.0, so it is asked to lose half of
    // its sharpness but not to match the blurred copy.
    EXPECT_LE(MaxDifference(out, dof.blurred(), front), kLevel);
    EXPECT_LT(dof.SharpnessKept(out, behind), 0.5f);
}

TEST_F(ShaderPack, DepthOfFieldBlurGrowsWithTheDistanceFromTheFocusToTheBlurredCopy)
{
    // Focus 0.3; near 0.05 in front, far 0.4 behind: full blur from 0.25 and from 0.7 on.
    const std::array<float, 3> settings{0.3f, 0.05f, 0.4f};
    struct Side {
        const char* name;
        std::vector<float> depths; // from the focus outward, the last ones at or beyond the end
        size_t firstFull;
    };
    const Side sides[] = {{"in front", {0.3f, 0.29f, 0.28f, 0.27f, 0.26f, 0.25f, 0.1f}, 5},
        {"behind", {0.3f, 0.35f, 0.4f, 0.5f, 0.6f, 0.7f, 1.0f}, 5}};
    const DepthOfField dof;
    for (const Side& side : sides) {
        float last = -1;
        std::string figure = std::string("DOF ") + side.name + ", amount of blur by depth:";
        for (size_t i = 0; i < side.depths.size(); ++i) {
            SCOPED_TRACE(std::string(side.name) + " depth " + std::to_string(side.depths[i]));
            const Image out = dof.Draw([&](int, int) { return side.depths[i]; }, settings);
            const float amount = dof.BlurAmount(out, kWhole);
            figure += " " + std::to_string(side.depths[i]) + ": " + std::to_string(amount);
            if (i == 0) {
                EXPECT_EQ(MaxDifference(out, dof.sharp()), 0.0f);
            }
            if (i >= side.firstFull) {
                EXPECT_LE(MaxDifference(out, dof.blurred()), kLevel);
            } else {
                // Within a thousandth: where the blend all but reaches the blurred copy, the 8-bit
                // rounding of the light level can take a pixel a level past it.
                EXPECT_GE(amount, last - 0.001f);
            }
            last = amount;
        }
        Figure(figure);
    }
}

struct EmbossCase {
    float power;
    float offset; // in texels
    float angle;  // in degrees
    // Mean change of the bands along the square's top, bottom, left and right edges.
    float top, bottom, left, right;
};

TEST_F(ShaderPack, EmbossReliefsEdgesAlongTheAngleAndLeavesFlatAreas)
{
    // A 0.8 square on 0.4 grey: a luma step of 0.4 at every edge.
    const Image input = Square({0.4f, 0.4f, 0.4f}, {0.8f, 0.8f, 0.8f}, 20, 44);
    // The expected change is power times this step: 0.15 × 0.4 = 0.06 on the edge that is lit and
    // the same amount down on the opposite one. Edges that run along the angle stay as they are.
    const float step = 0.4f;
    const EmbossCase cases[] = {
        {0.15f, 1, 90, 0.15f * step, -0.15f * step, 0, 0},
        {0.3f, 1, 90, 0.3f * step, -0.3f * step, 0, 0},
        {0.15f, 1, 0, 0, 0, -0.15f * step, 0.15f * step},
        {0.15f, 1, 270, -0.15f * step, 0.15f * step, 0, 0},
        {0.15f, 2, 90, 0.15f * step, -0.15f * step, 0, 0},
        {0, 1, 90, 0, 0, 0, 0},
    };
    for (const EmbossCase& c : cases) {
        const std::string name = "power " + std::to_string(c.power) + " offset " + std::to_string(c.offset) +
            " angle " + std::to_string(c.angle);
        SCOPED_TRACE(name);
        const Image out = Filter("emboss.glsl", input,
            {{"u_Resolution", {float(kSize), float(kSize)}}, {"u_settings", {c.power, c.offset, c.angle}}});
        // Bands as wide as the two samples reach across each edge, away from the corners.
        const int reach = static_cast<int>(c.offset);
        // Covers reach pixels on either side of the edge, so twice the offset gives a band twice
        // as wide with the same mean change. Along the edge it runs from 24 to 40, four pixels
        // clear of the square's corners.
        const Region top{24, 44 - reach, 40, 44 + reach}, bottom{24, 20 - reach, 40, 20 + reach};
        const Region left{20 - reach, 24, 20 + reach, 40}, right{44 - reach, 24, 44 + reach, 40};
        const auto change = [&](const Region& r) { return MeanLuma(out, r) - MeanLuma(input, r); };
        Figure("emboss " + name + ": edge change top " + std::to_string(change(top)) + ", bottom " +
            std::to_string(change(bottom)) + ", left " + std::to_string(change(left)) + ", right " +
            std::to_string(change(right)));
        EXPECT_NEAR(change(top), c.top, 1.5f * kLevel);
        EXPECT_NEAR(change(bottom), c.bottom, 1.5f * kLevel);
        EXPECT_NEAR(change(left), c.left, 1.5f * kLevel);
        EXPECT_NEAR(change(right), c.right, 1.5f * kLevel);
        // Inside the square and out in the background nothing changes.
        EXPECT_LE(MaxDifference(out, input, {26, 26, 38, 38}), kLevel);
        // Both background regions begin four pixels away from the square, farther than the largest
        // offset of 2 can reach.
        EXPECT_LE(MaxDifference(out, input, {0, 0, 16, 16}), kLevel);
        EXPECT_LE(MaxDifference(out, input, {48, 48, 64, 64}), kLevel);
    }
}

TEST_F(ShaderPack, TrailsMoveFromTheCurrentFrameTowardThePreviousWithIntensity)
{
    const Image current = Gradient();
    // Runs against the current frame in red and has its own course in green and blue, so the two
    // differ clearly and the distance between them can serve as divisor.
    const Image previous = Make([](int x, int y) {
        return Rgb{0.9f - 0.6f * y / 63.0f, 0.2f, 0.8f - 0.5f * x / 63.0f};
    });
    const auto currentTexture = ColourTexture(current);
    const auto previousTexture = ColourTexture(previous);
    for (float intensity : {0.0f, 0.3f, 0.7f, 1.0f}) {
        SCOPED_TRACE("intensity " + std::to_string(intensity));
        const Image out = Render("trails.glsl",
            {{"Diffuse", currentTexture.get()}, {"PrevFrameTexture", previousTexture.get()}},
            {{"u_settings", {intensity}}});
        // For a straight mix this fraction is the intensity itself: 0.3 moves each pixel three
        // tenths of the way.
        const float moved = MeanDifference(out, current) / MeanDifference(previous, current);
        Figure("trails intensity " + std::to_string(intensity) + ": moved " + std::to_string(moved) +
            " of the way to the previous frame");
        EXPECT_NEAR(moved, intensity, 0.01f);
        // At both ends nothing is mixed, so the result must be one of the two frames to the byte.
        if (intensity == 0.0f) {
            EXPECT_EQ(MaxDifference(out, current), 0.0f);
        } else if (intensity == 1.0f) {
            EXPECT_EQ(MaxDifference(out, previous), 0.0f);
        }
    }
}

TEST_F(ShaderPack, TrailsOfAStillFrameDieOutToTheFrameItself)
{
    // Last frame's image off the still frame by -40 to +40 levels, different in every channel.
    const Image still = Gradient();
    const Image start = Make([&](int x, int y) {
        Rgb c = still.pixels[static_cast<size_t>(y) * kSize + x];
        // The remainder by 81 runs from 0 to 80, less 40 gives -40 to 40 levels, and k shifts the
        // pattern for each channel. That is at most 0.16, so values from 0.25 to 0.65 stay clear
        // of the clamp.
        for (int k = 0; k < 3; ++k)
            c[k] = std::clamp(
                c[k] + static_cast<float>((x * 7 + y * 3 + k * 11) % 81 - 40) * kLevel, 0.0f, 1.0f);
        return c;
    });
    const auto stillTexture = ColourTexture(still);
    for (float intensity : {0.3f, 0.9f}) {
        SCOPED_TRACE("intensity " + std::to_string(intensity));
        Image previous = start;
        int frames = 0;
        // Feeds each output back as the previous frame until it equals the still one. The end has
        // to be exact because plain rounding can get stuck: at 0.9, a difference of 4 levels
        // becomes 3.6 and rounds to 4 again. The limit of 100 ends such a case, and the check
        // after the loop then fails.
        for (; frames < 100 && MaxDifference(previous, still) > 0.0f; ++frames) {
            const auto previousTexture = ColourTexture(previous);
            previous = Render("trails.glsl",
                {{"Diffuse", stillTexture.get()}, {"PrevFrameTexture", previousTexture.get()}},
                {{"u_settings", {intensity}}});
        }
        Figure("trails intensity " + std::to_string(intensity) + ": a still frame is itself after " +
            std::to_string(frames) + " frames");
        EXPECT_EQ(MaxDifference(previous, still), 0.0f);
    }
}

} // namespace

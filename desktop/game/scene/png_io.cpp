/*
 * Converts between PNG files and the images used for GL, whose rows run the other way up. Reading
 * a backdrop flips the colour, then the optional depth, and scales the depth to floats. Writing a
 * frame flips it back and drops its alpha. Failures come back as false with a text in the caller's
 * string.
 */
#include "scene/png_io.h"

#include <cstdint>
#include <cstring>

#include "png_files.h"

namespace {

std::string Failure(const char* what, const char* path)
{
    return std::string(what) + " " + path + ": " + png::FailureReason();
}

// PNG rows run top-down, GL's bottom-up.
template <class T> void CopyFlipped(const T* top, int width, int height, int channels, std::vector<T>& out)
{
    const size_t row = static_cast<size_t>(width) * channels;
    out.resize(row * height);
    // With a height of 3, output rows 0, 1 and 2 come from input rows 2, 1 and 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(&out[row * y], top + row * (height - 1 - y), row * sizeof(T));
}

} // namespace

bool ReadBackdrop(const char* colourPath, const char* depthPath, BackdropImage& image, std::string& reason)
{
    int width = 0, height = 0;
    std::vector<uint8_t> colour;
    if (!png::ReadFile(colourPath, 4, width, height, colour)) {
        reason = Failure("cannot read the backdrop", colourPath);
        return false;
    }
    image.width = width;
    image.height = height;
    CopyFlipped(colour.data(), width, height, 4, image.rgba);
    // Empties what an earlier read may have left; an empty depth is how SceneSetBackdrop knows
    // there is none. The image is complete only when the result is true, since a depth failure
    // comes after the colour is stored.
    image.depth.clear();
    if (depthPath == nullptr) return true;

    int depthWidth = 0, depthHeight = 0;
    std::vector<uint16_t> depth;
    if (!png::ReadFileGrey16(depthPath, depthWidth, depthHeight, depth)) {
        reason = Failure("cannot read the backdrop depth", depthPath);
        return false;
    }
    if (depthWidth != width || depthHeight != height) {
        reason = std::string("the backdrop depth ") + depthPath + " is " + std::to_string(depthWidth) + "x" +
            std::to_string(depthHeight) + ", the colour " + std::to_string(width) + "x" +
            std::to_string(height);
        return false;
    }
    std::vector<uint16_t> levels;
    CopyFlipped(depth.data(), width, height, 1, levels);
    image.depth.resize(levels.size());
    // Level 0 becomes 0.0 and 65535 becomes 1.0, the near and far ends of GL's depth range.
    for (size_t i = 0; i < levels.size(); ++i) image.depth[i] = static_cast<float>(levels[i]) / 65535.0f;
    return true;
}

bool WriteFramePng(const char* path, const FrameImage& frame, std::string& reason)
{
    if (frame.pixels.empty()) {
        reason = "no frame has been read back yet";
        return false;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(frame.width) * frame.height * 3);
    for (int y = 0; y < frame.height; ++y) {
        // In a frame 720 rows high, PNG row 0 is taken from frame row 719.
        const uint8_t* from = &frame.pixels[static_cast<size_t>(frame.height - 1 - y) * frame.width * 4];
        uint8_t* to = &rgb[static_cast<size_t>(y) * frame.width * 3];
        for (int x = 0; x < frame.width; ++x) std::memcpy(to + x * 3, from + x * 4, 3);
    }
    if (!png::Write(path, frame.width, frame.height, 3, rgb.data())) {
        reason = std::string("cannot write ") + path;
        return false;
    }
    return true;
}

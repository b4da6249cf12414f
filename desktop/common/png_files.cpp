/*
 * Decodes images with stb into the caller's vectors and writes PNGs from raw pixels. Each reader
 * passes stb's buffer to Take, which copies and frees it, so no stb memory reaches the caller. The
 * stb code is compiled static here, so the reason for a failed read can be had only through
 * FailureReason.
 */
#include "png_files.h"

#include <memory>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace png {
namespace {

struct FreeImage {
    void operator()(void* pixels) const { stbi_image_free(pixels); }
};

template <class T> bool Take(T* decoded, size_t count, std::vector<T>& out)
{
    // Owned before the copy, so the buffer is freed even if assign throws. On null, `out` keeps
    // its old contents.
    const std::unique_ptr<T, FreeImage> owned(decoded);
    if (owned == nullptr) return false;
    out.assign(owned.get(), owned.get() + count);
    return true;
}

size_t Count(int width, int height, int channels)
{
    // Each factor is widened first, so the product is not formed in int; 640 x 360 x 4 gives
    // 921600 elements.
    return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels);
}

} // namespace

bool ReadFile(const char* path, int channels, int& width, int& height, std::vector<uint8_t>& pixels)
{
    int inFile = 0;
    stbi_uc* decoded = stbi_load(path, &width, &height, &inFile, channels);
    return Take(decoded, Count(width, height, channels), pixels);
}

bool ReadMemory(const std::string& bytes, int channels, int& width, int& height, std::vector<uint8_t>& pixels,
    int* channelsInFile)
{
    int inFile = 0;
    stbi_uc* decoded = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
        static_cast<int>(bytes.size()), &width, &height, &inFile, channels);
    // Set before the result is checked, so it is written on failure too.
    if (channelsInFile != nullptr) *channelsInFile = inFile;
    return Take(decoded, Count(width, height, channels), pixels);
}

bool ReadFileGrey16(const char* path, int& width, int& height, std::vector<uint16_t>& levels)
{
    int inFile = 0;
    stbi_us* decoded = stbi_load_16(path, &width, &height, &inFile, 1);
    return Take(decoded, Count(width, height, 1), levels);
}

const char* FailureReason() { return stbi_failure_reason(); }

bool Write(const char* path, int width, int height, int channels, const uint8_t* pixels)
{
    // The last argument is the row stride in bytes: 640 pixels of 3 channels take 1920, with no
    // padding.
    return stbi_write_png(path, width, height, channels, pixels, width * channels) != 0;
}

} // namespace png

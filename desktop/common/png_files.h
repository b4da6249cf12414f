// PNG files of the desktop world (the game stand-in's backdrops and frames, the preview tool's
// images), through stb. Pixels are 8-bit channels (or 16-bit grey levels), rows top-down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace png {

// An image file as `channels` channels a pixel (stb converts); false when it cannot be read.
bool ReadFile(const char* path, int channels, int& width, int& height, std::vector<uint8_t>& pixels);
// The same from a file's bytes in memory; `channelsInFile`, when given, takes the file's own count.
bool ReadMemory(const std::string& bytes, int channels, int& width, int& height, std::vector<uint8_t>& pixels,
    int* channelsInFile = nullptr);
// A grey image file as 16-bit levels; 8-bit files come widened, 255 becoming 65535.
bool ReadFileGrey16(const char* path, int& width, int& height, std::vector<uint16_t>& levels);
// Why the last read failed, in stb's words.
const char* FailureReason();

// Writes tightly packed rows of `channels` (3 or 4) channels; false when the file cannot be written.
bool Write(const char* path, int width, int height, int channels, const uint8_t* pixels);

} // namespace png

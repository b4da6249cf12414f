#include "window.h"

#include <SDL2/SDL.h>
#include <emmintrin.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kLineHeight = 18, kBarLines = 3;
constexpr int kBarHeight = kLineHeight * kBarLines + 4;
constexpr float kTextHeight = 15.0f;
constexpr uint32_t kBarColour = 0xFF202020u, kDividerColour = 0xFFC8C8C8u;

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0; // the frame's; the window is kBarHeight taller
    std::vector<uint32_t> bar; // the status bar, ARGB8888, top-down
    // What the window shows, for its screenshot.
    const uint8_t *with = nullptr, *without = nullptr;
    FrameView view = FrameView::WithMod;
};

Window w;

// RGBA8 bytes in memory as one little-endian word (A B G R from the top), to ARGB8888: red and
// blue change places.
inline uint32_t ToArgb(uint32_t rgba) { return 0xFF000000u | __builtin_bswap32(rgba) >> 8; }

// One row, four pixels at a time: the window's only per-pixel work, so it must not cost a frame.
void ConvertRow(const uint32_t* source, uint32_t* target, int count)
{
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF00FF00u)), swap = _mm_set1_epi32(0x00FF00FF);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        const __m128i redBlue = _mm_and_si128(p, swap);
        const __m128i swapped = _mm_or_si128(_mm_slli_epi32(redBlue, 16), _mm_srli_epi32(redBlue, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x),
            _mm_or_si128(_mm_or_si128(_mm_and_si128(p, keep), swapped), opaque));
    }
    for (; x < count; ++x) target[x] = ToArgb(source[x]);
}

// Columns [from, to) of a bottom-up frame into the top-down picture at `pixels`, `pitch` bytes a row.
void CopyColumns(const uint8_t* frame, int from, int to, uint8_t* pixels, int pitch)
{
    for (int y = 0; y < w.height; ++y) {
        const auto* source =
            reinterpret_cast<const uint32_t*>(frame) + static_cast<size_t>(w.height - 1 - y) * w.width;
        ConvertRow(source + from, reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * pitch) + from,
            to - from);
    }
}

// The frame area as the view has it, and the status bar under it.
void Compose(const uint8_t* with, const uint8_t* without, FrameView view, uint8_t* pixels, int pitch)
{
    const int half = w.width / 2;
    if (view == FrameView::WithoutMod && without != nullptr) {
        CopyColumns(without, 0, w.width, pixels, pitch);
    } else if (view == FrameView::SideBySide && without != nullptr) {
        CopyColumns(without, 0, half, pixels, pitch);
        CopyColumns(with, half, w.width, pixels, pitch);
        for (int y = 0; y < w.height; ++y)
            reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * pitch)[half] = kDividerColour;
    } else {
        CopyColumns(with, 0, w.width, pixels, pitch);
    }
    for (int y = 0; y < kBarHeight; ++y)
        std::copy_n(&w.bar[static_cast<size_t>(y) * w.width], w.width,
            reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(w.height + y) * pitch));
}

} // namespace

bool OpenWindow(int width, int height, std::string& error)
{
    // The window's pixels go straight to the display, with no GL of its own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // the program has its own
    // X11 only (SDL_VIDEODRIVER may name another): SDL's offscreen driver would open a window
    // that nobody sees, and its Wayland driver would draw through the display's GL.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display to open the window on (") + SDL_GetError() +
            "): run it in a desktop session (X11, or XWayland), or give it a virtual one with Xvfb";
        return false;
    }
    w.width = width;
    w.height = height;
    w.window = SDL_CreateWindow(
        "Lumenvista play", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height + kBarHeight, 0);
    if (w.window != nullptr) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (w.renderer != nullptr)
        w.texture = SDL_CreateTexture(
            w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height + kBarHeight);
    if (w.texture == nullptr) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        CloseWindow();
        return false;
    }
    SDL_SetTextureBlendMode(w.texture, SDL_BLENDMODE_NONE);
    w.bar.assign(static_cast<size_t>(width) * kBarHeight, kBarColour);
    return true;
}

void SetStatus(const std::vector<std::string>& lines)
{
    Image bar;
    bar.width = w.width;
    bar.height = kBarHeight;
    bar.pixels.assign(static_cast<size_t>(bar.width) * bar.height * 4, 0);
    for (size_t i = 0; i < lines.size() && i < kBarLines; ++i)
        DrawLabel(bar, 6, kLineHeight * static_cast<int>(i + 1) - 2, kTextHeight, lines[i].c_str());
    const uint32_t background = kBarColour & 0xFFu;
    for (size_t i = 0; i < w.bar.size(); ++i) {
        const uint32_t level = bar.pixels[i * 4]; // white text over black: one level per pixel
        const uint32_t grey = background + (255 - background) * level / 255;
        w.bar[i] = 0xFF000000u | grey << 16 | grey << 8 | grey;
    }
}

void ShowFrame(const uint8_t* with, const uint8_t* without, FrameView view)
{
    w.with = with;
    w.without = without;
    w.view = view;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(w.texture, nullptr, &pixels, &pitch) != 0) return;
    Compose(with, without, view, static_cast<uint8_t*>(pixels), pitch);
    SDL_UnlockTexture(w.texture);
    SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
    SDL_RenderPresent(w.renderer);
}

Image WindowImage()
{
    std::vector<uint32_t> shown(static_cast<size_t>(w.width) * (w.height + kBarHeight));
    Compose(w.with, w.without, w.view, reinterpret_cast<uint8_t*>(shown.data()), w.width * 4);
    Image image;
    image.width = w.width;
    image.height = w.height + kBarHeight;
    image.pixels.resize(shown.size() * 4);
    for (size_t i = 0; i < shown.size(); ++i) {
        const uint32_t p = shown[i];
        image.pixels[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
        image.pixels[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        image.pixels[i * 4 + 2] = static_cast<uint8_t>(p);
        image.pixels[i * 4 + 3] = 255;
    }
    return image;
}

void CloseWindow()
{
    if (w.texture != nullptr) SDL_DestroyTexture(w.texture);
    if (w.renderer != nullptr) SDL_DestroyRenderer(w.renderer);
    if (w.window != nullptr) SDL_DestroyWindow(w.window);
    SDL_Quit();
    w = Window{};
}

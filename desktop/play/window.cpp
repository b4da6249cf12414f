#include "window.h"

#include <SDL2/SDL.h>
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kLineHeight = 18, kMargin = 6;
constexpr int kOpenBarLines = 3; // the bar's rows when the window opens
constexpr float kTextHeight = 15.0f;
constexpr uint32_t kBarColour = 0xFF202020u, kDividerColour = 0xFFC8C8C8u;
constexpr int kMinWidth = 160, kMinHeight = 120;

int BarHeight(size_t lines) { return kLineHeight * static_cast<int>(lines) + 4; }

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* frame = nullptr; // the frame's size
    SDL_Texture* bar = nullptr;   // the window's width, the wrapped lines' height
    SDL_Texture* panel = nullptr;
    std::vector<uint32_t> panelPixels;
    int panelWidth = 0;
    SDL_Rect panelPlace{};
    int width = 0, height = 0; // the frame's
    std::vector<std::string> lines;
    int barWidth = 0;              // the width the bar's texture was drawn for
    std::vector<std::string> rows; // the lines wrapped to it
    bool barStale = true;
    SDL_Rect shown{}; // where the frame is drawn in the window
    // Until the user sizes the window, it keeps the frame at the scale it opened with and grows or
    // shrinks with the bar's rows.
    double scale = 1.0;
    bool userSized = false;
    int askedWidth = 0, askedHeight = 0; // the size the window was last given
    float split = 0.5f;                  // the split line, a share of the frame's width
    bool dragging = false;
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

// The frame area as the view has it.
void Compose(const uint8_t* with, const uint8_t* without, FrameView view, uint8_t* pixels, int pitch)
{
    if (view == FrameView::WithoutMod && without != nullptr) {
        CopyColumns(without, 0, w.width, pixels, pitch);
    } else if (view == FrameView::Split && without != nullptr) {
        const int split = std::clamp(static_cast<int>(std::lround(w.split * w.width)), 0, w.width);
        CopyColumns(with, 0, split, pixels, pitch);
        CopyColumns(without, split, w.width, pixels, pitch);
        if (split < w.width)
            for (int y = 0; y < w.height; ++y)
                reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * pitch)[split] = kDividerColour;
    } else {
        CopyColumns(with, 0, w.width, pixels, pitch);
    }
}

std::vector<std::string> Rows(int width)
{
    std::vector<std::string> rows;
    for (const std::string& line : w.lines) {
        const std::vector<std::string> wrapped = WrapStatusLine(line, width - 2 * kMargin);
        rows.insert(rows.end(), wrapped.begin(), wrapped.end());
    }
    return rows;
}

// The bar's rows as ARGB8888 pixels, `width` wide: white text over the bar's grey.
std::vector<uint32_t> BarPixels(const std::vector<std::string>& rows, int width)
{
    Image bar;
    bar.width = width;
    bar.height = BarHeight(rows.size());
    bar.pixels.assign(static_cast<size_t>(bar.width) * bar.height * 4, 0);
    for (size_t i = 0; i < rows.size(); ++i)
        DrawLabel(bar, kMargin, kLineHeight * static_cast<int>(i + 1) - 2, kTextHeight, rows[i].c_str());
    const uint32_t background = kBarColour & 0xFFu;
    std::vector<uint32_t> pixels(static_cast<size_t>(bar.width) * bar.height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t level = bar.pixels[i * 4]; // white text over black: one level per pixel
        const uint32_t grey = background + (255 - background) * level / 255;
        pixels[i] = 0xFF000000u | grey << 16 | grey << 8 | grey;
    }
    return pixels;
}

// The bar's texture for the window's width, made again when its lines or the width changed.
void UpdateBar(int width)
{
    if (!w.barStale && width == w.barWidth) return;
    w.rows = Rows(width);
    w.barWidth = width;
    w.barStale = false;
    const std::vector<uint32_t> pixels = BarPixels(w.rows, width);
    if (w.bar != nullptr) SDL_DestroyTexture(w.bar);
    w.bar = SDL_CreateTexture(
        w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, BarHeight(w.rows.size()));
    if (w.bar != nullptr) SDL_UpdateTexture(w.bar, nullptr, pixels.data(), width * 4);
}

void AskSize(int width, int height)
{
    w.askedWidth = width;
    w.askedHeight = height;
    SDL_SetWindowSize(w.window, width, height);
}

// The frame scaled to fit above the bar with its aspect, at the top, centred across; the bar at
// the bottom.
void Draw()
{
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(w.renderer, &width, &height);
    UpdateBar(width);
    const int barHeight = BarHeight(w.rows.size());
    const int fitting = static_cast<int>(w.height * w.scale) + barHeight;
    if (!w.userSized && fitting != w.askedHeight) AskSize(width, fitting); // shows from a later frame
    const int area = std::max(1, height - barHeight);
    const double scale = std::min(static_cast<double>(width) / w.width, static_cast<double>(area) / w.height);
    w.shown.w = std::max(1, static_cast<int>(w.width * scale));
    w.shown.h = std::max(1, static_cast<int>(w.height * scale));
    w.shown.x = (width - w.shown.w) / 2;
    w.shown.y = 0;
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    if (w.shown.w != width || w.shown.h != area) SDL_RenderClear(w.renderer);
    SDL_RenderCopy(w.renderer, w.frame, nullptr, &w.shown);
    w.panelPlace = {};
    if (w.panel != nullptr) {
        const int panelHeight = static_cast<int>(w.panelPixels.size()) / w.panelWidth;
        w.panelPlace = {
            std::max(w.shown.x, w.shown.x + w.shown.w - w.panelWidth), w.shown.y, w.panelWidth, panelHeight};
        SDL_RenderCopy(w.renderer, w.panel, nullptr, &w.panelPlace);
    }
    const SDL_Rect bar{0, height - barHeight, width, barHeight};
    if (w.bar != nullptr) SDL_RenderCopy(w.renderer, w.bar, nullptr, &bar);
}

void MoveSplit(int x)
{
    if (w.shown.w > 0)
        w.split = std::clamp(static_cast<float>(x - w.shown.x) / static_cast<float>(w.shown.w), 0.0f, 1.0f);
}

bool InFrame(int x, int y)
{
    return x >= w.shown.x && x < w.shown.x + w.shown.w && y >= w.shown.y && y < w.shown.y + w.shown.h;
}

} // namespace

bool OpenWindow(int width, int height, std::string& error)
{
    // The window's pixels go straight to the display, with no GL of its own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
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
    // At the frame's size, unless the display's free area is smaller.
    const int barHeight = BarHeight(kOpenBarLines);
    double scale = 1.0;
    if (SDL_Rect usable{};
        SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > barHeight)
        scale = std::min(
            {1.0, static_cast<double>(usable.w) / width, static_cast<double>(usable.h - barHeight) / height});
    w.scale = scale;
    w.askedWidth = std::max(kMinWidth, static_cast<int>(width * scale));
    w.askedHeight = std::max(kMinHeight, static_cast<int>(height * scale) + barHeight);
    w.window = SDL_CreateWindow("Lumenvista play", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
        w.askedWidth, w.askedHeight, SDL_WINDOW_RESIZABLE);
    if (w.window != nullptr) {
        SDL_SetWindowMinimumSize(w.window, kMinWidth, kMinHeight);
        w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (w.renderer != nullptr)
        w.frame = SDL_CreateTexture(
            w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (w.frame == nullptr) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        CloseWindow();
        return false;
    }
    SDL_SetTextureBlendMode(w.frame, SDL_BLENDMODE_NONE);
    return true;
}

void SetPanel(const std::vector<uint32_t>& pixels, int width)
{
    if (pixels == w.panelPixels) return;
    w.panelPixels = pixels;
    w.panelWidth = width;
    if (w.panel != nullptr) SDL_DestroyTexture(w.panel);
    w.panel = nullptr;
    if (pixels.empty()) return;
    w.panel = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width,
        static_cast<int>(pixels.size()) / width);
    if (w.panel == nullptr) return;
    SDL_SetTextureBlendMode(w.panel, SDL_BLENDMODE_BLEND);
    SDL_UpdateTexture(w.panel, nullptr, pixels.data(), width * 4);
}

SDL_Rect PanelPlace() { return w.panelPlace; }

void SetStatus(const std::vector<std::string>& lines)
{
    if (lines == w.lines) return;
    w.lines = lines;
    w.barStale = true;
}

bool TakeWindowEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        // A size other than the one the window asked for is the user's.
        if (event.window.event == SDL_WINDOWEVENT_RESIZED &&
            (event.window.data1 != w.askedWidth || event.window.data2 != w.askedHeight))
            w.userSized = true;
        return event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_RESIZED;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT || !InFrame(event.button.x, event.button.y)) return false;
        w.dragging = true;
        MoveSplit(event.button.x);
        return true;
    case SDL_MOUSEMOTION:
        if (!w.dragging) return false;
        MoveSplit(event.motion.x);
        return true;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT || !w.dragging) return false;
        w.dragging = false;
        return true;
    default:
        return false;
    }
}

void ShowFrame(const uint8_t* with, const uint8_t* without, FrameView view)
{
    w.with = with;
    w.without = without;
    w.view = view;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(w.frame, nullptr, &pixels, &pitch) != 0) return;
    Compose(with, without, view, static_cast<uint8_t*>(pixels), pitch);
    SDL_UnlockTexture(w.frame);
    Draw();
    SDL_RenderPresent(w.renderer);
}

Image WindowImage()
{
    const std::vector<std::string> rows = Rows(w.width);
    const std::vector<uint32_t> bar = BarPixels(rows, w.width);
    std::vector<uint32_t> shown(static_cast<size_t>(w.width) * w.height);
    Compose(w.with, w.without, w.view, reinterpret_cast<uint8_t*>(shown.data()), w.width * 4);
    // The panel at the frame's top right, over it.
    const int panelWidth = std::min(w.panelWidth, w.width);
    const int panelRows =
        w.panelPixels.empty() ? 0 : std::min(w.height, static_cast<int>(w.panelPixels.size()) / w.panelWidth);
    for (int y = 0; y < panelRows; ++y) {
        for (int x = 0; x < panelWidth; ++x) {
            const uint32_t over = w.panelPixels[static_cast<size_t>(y) * w.panelWidth + x];
            uint32_t& under = shown[static_cast<size_t>(y) * w.width + w.width - panelWidth + x];
            const uint32_t alpha = over >> 24;
            uint32_t mixed = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8)
                mixed |= (((over >> shift & 0xFFu) * alpha + (under >> shift & 0xFFu) * (255 - alpha)) / 255)
                    << shift;
            under = mixed;
        }
    }
    shown.insert(shown.end(), bar.begin(), bar.end());
    Image image;
    image.width = w.width;
    image.height = w.height + BarHeight(rows.size());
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
    if (w.bar != nullptr) SDL_DestroyTexture(w.bar);
    if (w.panel != nullptr) SDL_DestroyTexture(w.panel);
    if (w.frame != nullptr) SDL_DestroyTexture(w.frame);
    if (w.renderer != nullptr) SDL_DestroyRenderer(w.renderer);
    if (w.window != nullptr) SDL_DestroyWindow(w.window);
    SDL_Quit();
    w = Window{};
}

std::vector<std::string> WrapStatusLine(const std::string& line, int width)
{
    // The parts, each with the separator that ends it.
    std::vector<std::string> parts;
    size_t from = 0;
    while (from < line.size()) {
        size_t end = line.size();
        for (const char* separator : {", ", " | "}) {
            const size_t at = line.find(separator, from);
            if (at != std::string::npos) end = std::min(end, at + strlen(separator));
        }
        parts.push_back(line.substr(from, end - from));
        from = end;
    }
    std::vector<std::string> rows;
    std::string row;
    const auto fits = [&](const std::string& text) {
        // A row's trailing space takes no room.
        const std::string trimmed = text.substr(0, text.find_last_not_of(' ') + 1);
        return LabelWidth(kTextHeight, trimmed.c_str()) <= width;
    };
    for (const std::string& part : parts) {
        if (row.empty() || fits(row + part)) {
            row += part;
        } else {
            rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
            row = part;
        }
        // A part too wide on its own is broken after its last space that fits, else where the
        // width ends.
        while (row.size() > 1 && !fits(row)) {
            size_t keep = row.size() - 1;
            while (keep > 1 && !fits(row.substr(0, keep))) --keep;
            const size_t space = row.rfind(' ', keep - 1);
            if (space != std::string::npos && space > 0) keep = space + 1;
            rows.push_back(row.substr(0, row.find_last_not_of(' ', keep - 1) + 1));
            row = row.substr(keep);
        }
    }
    if (!row.empty() || rows.empty()) rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    return rows;
}

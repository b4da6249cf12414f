// The game's 2-D overlay: its own HUD, text, rectangles, touch buttons and the player's safety.
// Every call is recorded for tests. Rectangles are queued as 2-D draws at once, which the queue
// thread blends over the screen; text is laid out at once and queued at the next DrawFonts.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "exports/call_log.h"
#include "exports/hookable.h"
#include "exports/host_internal.h"
#include "exports/host_symbols.h"
#include "exports/session.h"
#include "gl/gl_2d.h"
#include "queue/render_queue.h"
#include "queue/render_thread.h"
#include "scene/font.h"

namespace {

std::vector<int> heldWidgets;
bool hudShown = true;

// CFont's settings, as its setters leave them; every face is drawn with the one font.
struct FontSettings {
    float scale = 1.0f;
    uint8_t orientation = kAlignLeft;
    uint8_t colour[4] = {255, 255, 255, 255};
    uint8_t dropColour[4] = {0, 0, 0, 0};
};
FontSettings fontSettings;

// At scale 1.0 a line of text, ascent to descent, is half a menu row (the screen height / 14.5).
constexpr float kLineHeightPerScreenHeight = 0.5f / 14.5f;
// The longest string PrintString draws.
constexpr int kMaxPrintChars = 256;

struct Draw2dHeader {
    int32_t width, height; // screen size when queued
    uint8_t colour[4];
    uint32_t textured;
    uint32_t vertexCount;
};

// Game thread: the packet being built.
std::vector<uint8_t> packet;

// A printed string waiting for DrawFonts: its glyphs, colour and drop colour as printed.
struct BufferedText {
    std::vector<Vertex2d> glyphs;
    uint8_t colour[4];
    uint8_t dropColour[4];
    float shadowOffset;
};
std::vector<BufferedText> fontBuffer;

void QueueDraw2d(const uint8_t colour[4], bool textured, const Vertex2d* vertices, size_t count)
{
    if (count == 0) return;
    Draw2dHeader header{
        RsGlobal.width, RsGlobal.height, {}, textured ? 1u : 0u, static_cast<uint32_t>(count)};
    std::memcpy(header.colour, colour, sizeof header.colour);
    packet.resize(sizeof header + count * sizeof(Vertex2d));
    std::memcpy(packet.data(), &header, sizeof header);
    std::memcpy(packet.data() + sizeof header, vertices, count * sizeof(Vertex2d));
    QueueCommand(kCommandDraw2d, packet.data(), static_cast<uint32_t>(packet.size()));
}

void CopyColour(const CRGBA& colour, uint8_t out[4])
{
    out[0] = colour.r;
    out[1] = colour.g;
    out[2] = colour.b;
    out[3] = colour.a;
}

float Channel(uint8_t value) { return static_cast<float>(value); }

// A filled disc as a triangle list.
void QueueDisc(float centreX, float centreY, float radius, const uint8_t colour[4])
{
    constexpr int kSegments = 64;
    constexpr float kTurn = 6.28318531f;
    std::vector<Vertex2d> vertices;
    vertices.reserve(kSegments * 3);
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = kTurn * static_cast<float>(i) / kSegments;
        const float a1 = kTurn * static_cast<float>(i + 1) / kSegments;
        vertices.push_back({centreX, centreY, 0.0f, 0.0f});
        vertices.push_back({centreX + radius * std::cos(a0), centreY + radius * std::sin(a0), 0.0f, 0.0f});
        vertices.push_back({centreX + radius * std::cos(a1), centreY + radius * std::sin(a1), 0.0f, 0.0f});
    }
    QueueDraw2d(colour, false, vertices.data(), vertices.size());
}

// The radar: a black rim round an opaque map, and the player's arrow pointing north.
void DrawRadar(float centreX, float centreY, float radius)
{
    const uint8_t rim[4] = {0, 0, 0, 255};
    const uint8_t map[4] = {74, 98, 70, 255};
    const uint8_t arrow[4] = {255, 255, 255, 255};
    QueueDisc(centreX, centreY, radius, rim);
    QueueDisc(centreX, centreY, radius * 0.9f, map);
    const float size = radius * 0.15f;
    const Vertex2d triangle[3] = {
        {centreX, centreY - size, 0.0f, 0.0f},
        {centreX + size * 0.7f, centreY + size, 0.0f, 0.0f},
        {centreX - size * 0.7f, centreY + size, 0.0f, 0.0f},
    };
    QueueDraw2d(arrow, false, triangle, 3);
}

void PrintHudLine(float right, float top, const char* text)
{
    unsigned short gxt[32];
    AsciiToGxtChar(text, gxt);
    CFont::PrintString(right, top, gxt);
}

} // namespace

void CFont::SetScale(float scale)
{
    RecordCall("CFont::SetScale", {scale});
    fontSettings.scale = scale;
}

void CFont::SetFontStyle(unsigned char style)
{
    RecordCall("CFont::SetFontStyle", {static_cast<float>(style)});
}

void CFont::SetOrientation(unsigned char orientation)
{
    RecordCall("CFont::SetOrientation", {static_cast<float>(orientation)});
    fontSettings.orientation = orientation;
}

void CFont::SetDropColor(CRGBA color)
{
    RecordCall(
        "CFont::SetDropColor", {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)});
    CopyColour(color, fontSettings.dropColour);
}

void CFont::SetColor(CRGBA color)
{
    RecordCall("CFont::SetColor", {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)});
    CopyColour(color, fontSettings.colour);
}

// x is the left edge, the centre or the right edge of the line, by the orientation; y its top.
void CFont::PrintString(float x, float y, unsigned short* text)
{
    char narrow[64] = {};
    for (size_t i = 0; text != nullptr && text[i] != 0 && i + 1 < sizeof narrow; ++i) {
        narrow[i] = static_cast<char>(text[i] < 128 ? text[i] : '?');
    }
    RecordCall("CFont::PrintString", {x, y}, narrow);

    const float lineHeight =
        fontSettings.scale * kLineHeightPerScreenHeight * static_cast<float>(RsGlobal.height);
    BufferedText& printed = fontBuffer.emplace_back();
    LayoutText(text, kMaxPrintChars, x, y, lineHeight, fontSettings.orientation, printed.glyphs);
    std::memcpy(printed.colour, fontSettings.colour, sizeof printed.colour);
    std::memcpy(printed.dropColour, fontSettings.dropColour, sizeof printed.dropColour);
    printed.shadowOffset = std::max(1.0f, std::round(lineHeight / 16.0f));
}

// Each string over its shadow, which a drop colour with alpha 0 leaves out.
void CFont::DrawFonts()
{
    for (BufferedText& printed : fontBuffer) {
        if (printed.dropColour[3] != 0) {
            std::vector<Vertex2d> shadow = printed.glyphs;
            for (Vertex2d& vertex : shadow) {
                vertex.x += printed.shadowOffset;
                vertex.y += printed.shadowOffset;
            }
            QueueDraw2d(printed.dropColour, true, shadow.data(), shadow.size());
        }
        QueueDraw2d(printed.colour, true, printed.glyphs.data(), printed.glyphs.size());
    }
    fontBuffer.clear();
}

void AsciiToGxtChar(const char* text, unsigned short* out)
{
    size_t i = 0;
    for (; text[i] != '\0'; ++i) out[i] = static_cast<unsigned char>(text[i]);
    out[i] = 0;
    RecordCall("AsciiToGxtChar", {}, text);
}

void CSprite2d::DrawRect(const CRect& rect, const CRGBA& color)
{
    RecordCall("CSprite2d::DrawRect",
        {rect.left, rect.top, rect.right, rect.bottom, Channel(color.r), Channel(color.g), Channel(color.b),
            Channel(color.a)});
    const Vertex2d corners[6] = {
        {rect.left, rect.top, 0.0f, 0.0f},
        {rect.right, rect.top, 0.0f, 0.0f},
        {rect.left, rect.bottom, 0.0f, 0.0f},
        {rect.right, rect.top, 0.0f, 0.0f},
        {rect.right, rect.bottom, 0.0f, 0.0f},
        {rect.left, rect.bottom, 0.0f, 0.0f},
    };
    uint8_t colour[4];
    CopyColour(color, colour);
    QueueDraw2d(colour, false, corners, 6);
}

void RQ_Command_rqDraw2d(char*& readPointer)
{
    assert(OnQueueThread());
    const auto header = ReadPayload<Draw2dHeader>(readPointer);
    // The queue keeps payloads 4-byte aligned, as a vertex's floats need.
    const auto* vertices = reinterpret_cast<const Vertex2d*>(readPointer);
    readPointer += header.vertexCount * sizeof(Vertex2d);
    Gl2dDraw(header.width, header.height, header.colour, header.textured != 0, vertices,
        static_cast<int>(header.vertexCount));
}

bool CTouchInterface::IsTouched(WidgetIDs widget, CVector2D* position, int mode)
{
    (void)position;
    (void)mode;
    return std::find(heldWidgets.begin(), heldWidgets.end(), static_cast<int>(widget)) != heldWidgets.end();
}

void CPlayerInfo::MakePlayerSafe(bool safe, float radius)
{
    isSafe = safe;
    safeRadius = radius;
    RecordCall("CPlayerInfo::MakePlayerSafe", {safe ? 1.0f : 0.0f, radius});
}

// The game's own HUD: the radar in the top left corner, the clock and the money in the top right.
// Lengths are hundredths of the screen height.
HOOKABLE_HOST_FUNCTION(void, Render2dStuff, render2dStuffSlot, HostRender2dStuff, (), ())
{
    if (!hudShown) return;
    const float unit = static_cast<float>(RsGlobal.height) / 100.0f;
    const float right = static_cast<float>(RsGlobal.width) - 3.0f * unit;
    DrawRadar(16.0f * unit, 18.0f * unit, 12.0f * unit);

    CFont::SetFontStyle(3);
    CFont::SetOrientation(kAlignRight);
    CFont::SetScale(1.0f);
    CFont::SetDropColor(CRGBA(0, 0, 0, 255));
    CFont::SetColor(CRGBA(255, 255, 255, 255));
    char text[16];
    const unsigned seconds = CTimer::m_snTimeInMilliseconds / 1000;
    snprintf(text, sizeof text, "%02u:%02u", seconds / 60 % 100, seconds % 60);
    PrintHudLine(right, 2.0f * unit, text);
    CFont::SetColor(CRGBA(54, 104, 44, 255));
    PrintHudLine(right, 6.0f * unit, "$00004275");
    CFont::DrawFonts();
}

void SetHeldWidgets(const int* widgetIds, int count)
{
    if (widgetIds == nullptr) count = 0;
    heldWidgets.assign(widgetIds, widgetIds + std::max(count, 0));
}

void SetHudShown(bool shown) { hudShown = shown; }

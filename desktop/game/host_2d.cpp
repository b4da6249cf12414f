// The game's 2-D overlay: text, rectangles, touch buttons and the player's safety, recorded for
// tests until they draw.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "call_log.h"
#include "hookable.h"
#include "host_symbols.h"
#include "session.h"

namespace {

// Widget numbers that count as touched, replaced as a whole by SetHeldWidgets.
std::vector<int> heldWidgets;

// Keeps the 0 to 255 range: 160 is recorded as 160.0, not as a fraction.
float Channel(uint8_t value) { return static_cast<float>(value); }

} // namespace

void CFont::SetScale(float scale) { RecordCall("CFont::SetScale", {scale}); }

void CFont::SetFontStyle(unsigned char style)
{
    RecordCall("CFont::SetFontStyle", {static_cast<float>(style)});
}

void CFont::SetOrientation(unsigned char orientation)
{
    RecordCall("CFont::SetOrientation", {static_cast<float>(orientation)});
}

void CFont::SetDropColor(CRGBA color)
{
    RecordCall(
        "CFont::SetDropColor", {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)});
}

void CFont::SetColor(CRGBA color)
{
    RecordCall("CFont::SetColor", {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)});
}

void CFont::PrintString(float x, float y, unsigned short* text)
{
    // Zero-filled, and the loop writes at most 63 characters, so the text stays terminated. Longer
    // text is cut, units from 128 up become '?', and a null text is recorded as an empty one.
    char narrow[64] = {};
    for (size_t i = 0; text != nullptr && text[i] != 0 && i + 1 < sizeof narrow; ++i) {
        narrow[i] = static_cast<char>(text[i] < 128 ? text[i] : '?');
    }
    RecordCall("CFont::PrintString", {x, y}, narrow);
}

// `out` needs room for the text's length plus one unit. Going through unsigned char keeps high
// bytes positive: 0xE9 becomes 233, where a signed char would give 65513.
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
}

bool CTouchInterface::IsTouched(WidgetIDs widget, CVector2D* position, int mode)
{
    (void)position;
    (void)mode;
    // Only the held list decides; `position` is left unwritten.
    return std::find(heldWidgets.begin(), heldWidgets.end(), static_cast<int>(widget)) != heldWidgets.end();
}

// The radius is stored even when `safe` is false.
void CPlayerInfo::MakePlayerSafe(bool safe, float radius)
{
    isSafe = safe;
    safeRadius = radius;
    RecordCall("CPlayerInfo::MakePlayerSafe", {safe ? 1.0f : 0.0f, radius});
}

// The game's own overlay: a clock panel in the top left corner.
HOOKABLE_HOST_FUNCTION(void, Render2dStuff, render2dStuffSlot, HostRender2dStuff, (), ())
{
    CSprite2d::DrawRect(CRect{16.0f, 16.0f, 176.0f, 56.0f}, CRGBA(0, 0, 0, 160));
    CFont::SetColor(CRGBA(255, 255, 255, 255));
    char clock[16];
    const unsigned seconds = CTimer::m_snTimeInMilliseconds / 1000;
    // Minutes wrap at 100: 6005000 ms is 6005 s, shown as "00:05". The five characters and
    // terminator fit both 16-element arrays.
    snprintf(clock, sizeof clock, "%02u:%02u", seconds / 60 % 100, seconds % 60);
    unsigned short text[16];
    AsciiToGxtChar(clock, text);
    CFont::PrintString(24.0f, 24.0f, text);
}

void SetHeldWidgets(const int* widgetIds, int count)
{
    // A null list or a negative count ends as an empty range, which releases every widget.
    if (widgetIds == nullptr) count = 0;
    heldWidgets.assign(widgetIds, widgetIds + std::max(count, 0));
}

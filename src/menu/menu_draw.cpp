#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "host/host_symbols.h"
#include "menu/menu_model.h"

void FormatMenuText(char (&text)[kMenuTextBytes], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
}

namespace {

// The value text's 16-bit buffer, terminator included.
constexpr int kValueTextChars = 20;

void SetColor(CRGBA colour) { Menu.CFont_SetColor(&colour); }
void SetDropColor(CRGBA colour) { Menu.CFont_SetDropColor(&colour); }

void FillRect(float left, float top, float right, float bottom, CRGBA colour)
{
    const CRect rect{left, top, right, bottom};
    Menu.CSprite2d_DrawRect(&rect, &colour);
}

// The 120-byte buffer holds either 8-bit text or the 16-bit conversion of one.
uint16_t* AsGxt(char* text) { return reinterpret_cast<uint16_t*>(text); }

void Print(float x, float y, const char* text, char (&buffer)[kMenuTextBytes])
{
    Menu.AsciiToGxtChar(text, AsGxt(buffer));
    Menu.CFont_PrintString(x, y, AsGxt(buffer));
}

// The value text of an item by its kind and flags, and how far left of the number column it goes.
float FormatValue(const MenuItem& item, char (&text)[kMenuTextBytes])
{
    if (item.kind == MenuItemKind::Float) {
        FormatMenuText(text, "%.2f", static_cast<double>(item.value.asFloat));
    } else if (item.kind == MenuItemKind::Int) {
        FormatMenuText(text, "%i", item.value.asInt);
    } else if (item.isAction) {
        FormatMenuText(text, "%s", "");
    } else if (item.isLink) {
        FormatMenuText(text, "%s", item.isBack ? "<" : ">");
    } else {
        FormatMenuText(text, "%s", item.value.asBool ? "ENABLE" : "DISABLE");
        return 30.0f;
    }
    return 0.0f;
}

} // namespace

void DrawMenu()
{
    const int32_t width = host::ScreenWidth();
    const int32_t height = host::ScreenHeight();
    const float screenW = static_cast<float>(width);
    const float screenH = static_cast<float>(height);
    const float m = static_cast<float>(std::min(width, height));
    const float f = 30.0f * m / 1080.0f;
    const float e = 200.0f * m / 1080.0f;
    const float r = screenW / 2.57f;
    const float g = screenH / 14.5f;
    const float h = g + 10.0f * m / 1080.0f + f;
    const float o = g / 2.0f;
    const float xText = e + screenW / 60.0f;
    const float xValue = screenW / 60.0f + r - 140.0f;
    const auto yRow = [&](int32_t row) { return h + g * static_cast<float>(row) - o + 10.0f * m / 1080.0f; };

    alignas(uint16_t) char text[kMenuTextBytes];
    uint16_t valueText[kValueTextChars];

    FillRect(e, f, r, h + 30.0f, {0, 0, 0, 255});

    SetColor({255, 255, 255, 200});
    SetDropColor({0, 0, 0, 0});
    Menu.CFont_SetOrientation(1);
    Menu.CFont_SetFontStyle(1);
    Menu.CFont_SetScale(0.8f);
    Print(xText, f + 8.0f * m / 1080.0f, "Author: Morvek", text);

    SetColor({255, 255, 255, 255});
    SetDropColor({0, 0, 0, 0});
    Menu.CFont_SetOrientation(1);
    Menu.CFont_SetFontStyle(1);
    Menu.CFont_SetScale(1.5f);
    Print(xText, f + 40.0f * m / 1080.0f, "Lumenvista", text);

    Menu.CFont_SetFontStyle(1);
    Menu.CFont_SetOrientation(1);

    // Rows 0 to N - 1; row 0 stays empty.
    const float rows = static_cast<float>(MenuRowCount());
    FillRect(e, h - o, r, h - o + rows * g, {0, 0, 0, 150});
    const float cursor = static_cast<float>(Selection.cursor);
    FillRect(e, h + cursor * g - o, r, h + cursor * g - o + g, {120, 120, 120, 255});

    for (int32_t i = Selection.first; i < Selection.end; ++i) {
        SetColor({255, 255, 255, 255});
        Menu.CFont_SetScale(1.0f);
        Print(xText, yRow(MenuRowOf(i)), Menu.items[i].label, text);
    }
    for (int32_t i = Selection.first; i < Selection.end; ++i) {
        SetColor({255, 255, 255, 255});
        Menu.CFont_SetScale(1.0f);
        const float left = FormatValue(Menu.items[i], text);
        // Cut to what the 16-bit buffer holds: only a huge float edited into the store is longer.
        text[kValueTextChars - 1] = '\0';
        Menu.AsciiToGxtChar(text, valueText);
        Menu.CFont_PrintString(xValue - left, yRow(MenuRowOf(i)), valueText);
    }
}

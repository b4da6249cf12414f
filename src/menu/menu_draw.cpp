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

// Where the menu's parts go, from the screen size; lengths scale with the shorter side, as on a
// 1080-pixel screen.
struct MenuLayout {
    float shortSide;
    float top;       // of the black panel
    float left;      // of the panel, the bands and the cursor
    float right;     // of the same
    float rowHeight; // of each row
    float listTop;   // the row list's reference line: row 0's band starts half a row above it
    float halfRow;
    float xText;  // labels
    float xValue; // the values' right-hand column
    float textY(int32_t row) const
    {
        return listTop + rowHeight * static_cast<float>(row) - halfRow + 10.0f * shortSide / 1080.0f;
    }
};

MenuLayout LayoutFor(int32_t width, int32_t height)
{
    MenuLayout l{};
    const float screenW = static_cast<float>(width);
    const float screenH = static_cast<float>(height);
    l.shortSide = static_cast<float>(std::min(width, height));
    l.top = 30.0f * l.shortSide / 1080.0f;
    l.left = 200.0f * l.shortSide / 1080.0f;
    l.right = screenW / 2.57f;
    l.rowHeight = screenH / 14.5f;
    l.listTop = l.rowHeight + 10.0f * l.shortSide / 1080.0f + l.top;
    l.halfRow = l.rowHeight / 2.0f;
    l.xText = l.left + screenW / 60.0f;
    l.xValue = screenW / 60.0f + l.right - 140.0f;
    return l;
}

// The title's lines differ only in colour and size.
void SetTitleStyle(CRGBA colour, float scale)
{
    SetColor(colour);
    SetDropColor({0, 0, 0, 0});
    Menu.CFont_SetOrientation(1);
    Menu.CFont_SetFontStyle(1);
    Menu.CFont_SetScale(scale);
}

void DrawTitle(const MenuLayout& layout, char (&text)[kMenuTextBytes])
{
    FillRect(layout.left, layout.top, layout.right, layout.listTop + 30.0f, {0, 0, 0, 255});

    SetTitleStyle({255, 255, 255, 200}, 0.8f);
    Print(layout.xText, layout.top + 8.0f * layout.shortSide / 1080.0f, "Author: Morvek", text);

    SetTitleStyle({255, 255, 255, 255}, 1.5f);
    Print(layout.xText, layout.top + 40.0f * layout.shortSide / 1080.0f, "Lumenvista", text);

    Menu.CFont_SetFontStyle(1);
    Menu.CFont_SetOrientation(1);
}

// The band behind rows 0 to N - 1 (row 0 stays empty) and the cursor's band.
void DrawBands(const MenuLayout& layout)
{
    const float rows = static_cast<float>(MenuRowCount());
    FillRect(layout.left, layout.listTop - layout.halfRow, layout.right,
        layout.listTop - layout.halfRow + rows * layout.rowHeight, {0, 0, 0, 150});
    const float cursor = static_cast<float>(Selection.cursor);
    const float cursorTop = layout.listTop + cursor * layout.rowHeight - layout.halfRow;
    FillRect(layout.left, cursorTop, layout.right, cursorTop + layout.rowHeight, {120, 120, 120, 255});
}

void DrawRows(const MenuLayout& layout, char (&text)[kMenuTextBytes])
{
    for (int32_t i = Selection.first; i < Selection.end; ++i) {
        SetColor({255, 255, 255, 255});
        Menu.CFont_SetScale(1.0f);
        Print(layout.xText, layout.textY(MenuRowOf(i)), Menu.items[i].label, text);
    }
    uint16_t valueText[kValueTextChars];
    for (int32_t i = Selection.first; i < Selection.end; ++i) {
        SetColor({255, 255, 255, 255});
        Menu.CFont_SetScale(1.0f);
        const float left = FormatValue(Menu.items[i], text);
        // Cut to what the 16-bit buffer holds: only a huge float edited into the store is longer.
        text[kValueTextChars - 1] = '\0';
        Menu.AsciiToGxtChar(text, valueText);
        Menu.CFont_PrintString(layout.xValue - left, layout.textY(MenuRowOf(i)), valueText);
    }
}

} // namespace

void DrawMenu()
{
    const MenuLayout layout = LayoutFor(host::ScreenWidth(Menu.RsGlobal), host::ScreenHeight(Menu.RsGlobal));
    alignas(uint16_t) char text[kMenuTextBytes];
    DrawTitle(layout, text);
    DrawBands(layout);
    DrawRows(layout, text);
}

/*
 * Lets the player switch effects and change their settings in a panel of text lines, by keys,
 * typing and dragging. TakePanelEvent turns SDL events into edits of the mod's settings, and
 * PanelPixels turns the resulting state into an image. Both work on the one Panel `p`, while the
 * values themselves stay in the mod and are read afresh through ReadModSetting. Edits first pass
 * Editable, and are kept as before and after values for undo.
 */
#include "panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "images.h"
#include "live_shaders.h"
#include "mod_settings.h"
#include "settings/effect_settings.h"
#include "window.h"

namespace {

// A row of a menu page: its setting (an EffectSettingIndex) and the bounds the menu keeps it in.
struct PanelRow {
    const char* label;
    SettingKind kind;
    int setting;
    float minimum, maximum;
};

// A function rather than a braced list because a menu row may end with a step or leave it out; the
// default argument takes both forms, and the step is dropped.
constexpr PanelRow Number(const char* label, SettingKind kind, int setting, float minimum, float maximum,
    float /*the menu's step*/ = 0)
{
    return {label, kind, setting, minimum, maximum};
}

#define LV_PANEL_TOGGLE(label, entry) {label, SettingKind::Bool, entry##Index, 0, 1},
#define LV_PANEL_NUMBER(label, kind, entry, minimum, ...)                                                    \
    Number(label, SettingKind::kind, entry##Index, minimum, __VA_ARGS__),
// Makes one constant array for each menu page out of the menu's own row list, so a row added there
// appears here with the same bounds.
#define LV_PANEL_PAGE_ROWS(page, label)                                                                      \
    constexpr PanelRow k##page##Rows[] = {LV_MENU_PAGE_##page(LV_PANEL_TOGGLE, LV_PANEL_NUMBER)};
LV_MENU_PAGES(LV_PANEL_PAGE_ROWS)
#undef LV_PANEL_PAGE_ROWS
#undef LV_PANEL_NUMBER
#undef LV_PANEL_TOGGLE

struct PanelPage {
    const PanelRow* rows;
    int count;
};
#define LV_PANEL_PAGE(page, label) {k##page##Rows, static_cast<int>(std::size(k##page##Rows))},
// Built from the same page list as the row arrays. Page() indexes it with the MenuPageId cast to
// int, so the list's order must match the enum's values.
constexpr PanelPage kPages[] = {LV_MENU_PAGES(LV_PANEL_PAGE)}; // by MenuPageId
#undef LV_PANEL_PAGE

struct PanelEffect {
    const char* label;
    int enable; // its switch, an EffectSettingIndex
    MenuPageId page;
};
#define LV_PANEL_EFFECT(id, entry, kind, page, label) {label, entry##Index, MenuPageId::page},
constexpr PanelEffect kEffects[] = {LV_EFFECTS(LV_PANEL_EFFECT)};
#undef LV_PANEL_EFFECT
static_assert(std::size(kEffects) == kEffectCount && kEffectCount <= 9, "a number key for each effect");

// The panel reserves this many setting lines whichever effect is selected, so its height stays the
// same and the hint line does not move.
constexpr int MostRows()
{
    int most = 0;
    for (const PanelPage& page : kPages) most = std::max(most, page.count);
    return most;
}

constexpr float kTextHeight = 13.0f;
// The top byte is alpha for these two. The text colours below carry none, because PanelPixels
// makes each pixel that text touches opaque.
constexpr uint32_t kBackground = 0xE0181818u, kSelected = 0xF0404040u;
constexpr uint32_t kWhite = 0xFFFFFFu, kOn = 0x70E070u, kOff = 0x909090u, kHint = 0xB0B0B0u,
                   kBroken = 0xF07060u;

// One line of the panel as drawn. The comparison lets PanelPixels tell whether the picture it
// holds still fits, so anything that affects the drawing must be part of it.
struct Line {
    std::string text;
    uint32_t colour;
    bool selected;
    bool operator==(const Line& other) const
    {
        return text == other.text && colour == other.colour && selected == other.selected;
    }
};

// Holds both values, so the same record serves undo and redo without reading the mod again.
struct SettingChange {
    int setting;
    float before, after;
};
// One step of undo: a setting, or every setting of a preset loaded.
using Edit = std::vector<SettingChange>;

struct Panel {
    bool shown = false;
    bool menuOpen = false;
    int effect = 0;
    int row = -1; // of the effect's page; -1: none selected
    bool typing = false;
    std::string typed;
    bool dragging = false;
    // Where the mouse was pressed; `dragFrom` is the setting's value at that moment, from which
    // each motion is reckoned.
    int dragX = 0;
    float dragFrom = 0;
    std::vector<Edit> undo, redo;
    std::string note;        // the last refusal, until the next edit
    std::vector<Line> drawn; // the lines of `pixels`
    std::vector<uint32_t> pixels;
};

Panel p;

const PanelPage& Page() { return kPages[static_cast<int>(kEffects[p.effect].page)]; }

// Brings a typed or dragged value into what the row allows. With bounds 0 to 10, an Int row turns
// 12.3 into 10 and 3.6 into 4; a Bool row turns anything but 0 into 1.
float Clamped(const PanelRow& row, float value)
{
    if (row.kind == SettingKind::Bool) return value != 0 ? 1.0f : 0.0f;
    value = std::clamp(value, row.minimum, row.maximum);
    return row.kind == SettingKind::Int ? std::round(value) : value;
}

// The menu writes its own values into the settings every frame it is open.
bool Editable()
{
    // Asking has a side effect: the refusal becomes the hint line. So callers ask only when the
    // user really tries to edit.
    if (p.menuOpen) p.note = "the menu is open: close it (Esc) to change values here";
    return !p.menuOpen && ModSettingsSeen();
}

// A change of one setting; kept for undo when `kept`.
void Change(int setting, float value, bool kept)
{
    const float before = ReadModSetting(setting);
    // An unchanged value adds no undo step and leaves the redo list alone.
    if (value == before) return;
    WriteModSetting(setting, value);
    p.note.clear();
    if (!kept) return;
    p.undo.push_back({{setting, before, value}});
    // The undone steps started from values that this edit has replaced, so they can no longer be
    // redone.
    p.redo.clear();
}

void Step(std::vector<Edit>& from, std::vector<Edit>& to, bool back)
{
    // The empty check comes first, so that Ctrl+Z with nothing to undo does not raise the menu
    // note.
    if (from.empty() || !Editable()) return;
    // A copy, since pop_back destroys the original. An edit holds a setting at most once, so the
    // order of the writes below does not matter.
    const Edit edit = from.back();
    from.pop_back();
    for (const SettingChange& change : edit)
        WriteModSetting(change.setting, back ? change.before : change.after);
    to.push_back(edit);
}

void SelectEffect(int effect)
{
    // A row number means something only on its own effect's page, so another effect starts with no
    // row selected.
    if (effect != p.effect) p.row = -1;
    p.effect = effect;
}

void ToggleEffect(int effect)
{
    // Shown and selected before Editable is asked, so that a refused switch still brings up the
    // panel with the reason in its hint line.
    p.shown = true;
    SelectEffect(effect);
    if (Editable())
        Change(kEffects[effect].enable, ReadModSetting(kEffects[effect].enable) != 0 ? 0 : 1, true);
}

void StartTyping()
{
    p.typing = true;
    p.typed.clear();
    SDL_StartTextInput();
}

void StopTyping(bool take)
{
    // Typing ends whatever the outcome: a refused number leaves the setting alone and must be
    // started again with Enter.
    p.typing = false;
    SDL_StopTextInput();
    if (!take || p.row < 0 || !Editable()) return;
    char* end = nullptr;
    const float value = strtof(p.typed.c_str(), &end);
    // strtof must consume the whole text, so "1.5x" is refused, and so are "inf" and "nan". Empty
    // text needs its own test, as `end` then already stands at the terminator.
    if (p.typed.empty() || *end != '\0' || !std::isfinite(value)) {
        p.note = "'" + p.typed + "' is not a number";
        return;
    }
    const PanelRow& row = Page().rows[p.row];
    Change(row.setting, Clamped(row, value), true);
}

// Takes every key event while a number is typed; otherwise typing "2" would also switch the second
// effect. Mouse events are not taken, so the selected row stays the one being typed for.
bool TakeTypingEvent(const SDL_Event& event)
{
    if (event.type == SDL_TEXTINPUT) p.typed += event.text.text;
    if (event.type != SDL_KEYDOWN) return event.type == SDL_TEXTINPUT || event.type == SDL_KEYUP;
    const SDL_Scancode key = event.key.keysym.scancode;
    if (key == SDL_SCANCODE_BACKSPACE && !p.typed.empty()) p.typed.pop_back();
    if (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) StopTyping(true);
    if (key == SDL_SCANCODE_ESCAPE) StopTyping(false);
    return true;
}

bool TakeKey(const SDL_Keysym& keysym, bool repeat)
{
    const SDL_Scancode key = keysym.scancode;
    const bool control = (keysym.mod & KMOD_CTRL) != 0;
    // Scancodes name key positions and run on from 1 to 9, so the difference is the effect's
    // index: key 3 gives 2. With Ctrl held the digits are left to others.
    if (key >= SDL_SCANCODE_1 && key < SDL_SCANCODE_1 + static_cast<int>(std::size(kEffects)) && !control) {
        // A held key is still taken but does nothing more, or the effect would flicker on and off.
        if (!repeat) ToggleEffect(key - SDL_SCANCODE_1);
        return true;
    }
    if (key == SDL_SCANCODE_TAB) {
        if (!repeat) p.shown = !p.shown;
        return true;
    }
    // Works with the panel hidden too, and repeats while the keys are held, one step each time.
    if (control && (key == SDL_SCANCODE_Z || key == SDL_SCANCODE_Y)) {
        if (key == SDL_SCANCODE_Z)
            Step(p.undo, p.redo, true);
        else
            Step(p.redo, p.undo, false);
        return true;
    }
    // Enter and R need a visible, selected row; without one they are left to the caller.
    if (!p.shown || p.row < 0 || repeat) return false;
    const PanelRow& row = Page().rows[p.row];
    if (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) {
        if (row.kind != SettingKind::Bool)
            StartTyping();
        else if (Editable())
            Change(row.setting, ReadModSetting(row.setting) != 0 ? 0 : 1, true);
        return true;
    }
    if (key == SDL_SCANCODE_R) {
        if (Editable()) Change(row.setting, ModSettingDef(row.setting).defaultValue, true);
        return true;
    }
    return false;
}

// Whole range over the panel's width.
void Drag(int x)
{
    if (!Editable()) return;
    const PanelRow& row = Page().rows[p.row];
    const float perPixel = (row.maximum - row.minimum) / static_cast<float>(kPanelWidth);
    // Reckoned from the start of the drag rather than the last value, so small moves that an Int
    // row rounds away still add up. On a row from 0 to 2, half the panel's width moves the value
    // by 1. Not kept for undo here, as TakeMouse records the whole drag on release.
    Change(row.setting, Clamped(row, p.dragFrom + static_cast<float>(x - p.dragX) * perPixel), false);
}

bool TakeMouse(const SDL_Event& event)
{
    const SDL_Rect place = PanelPlace();
    if (event.type == SDL_MOUSEMOTION) {
        if (p.dragging) Drag(event.motion.x);
        return p.dragging;
    }
    // Handled before the test of the panel's area, so that a drag also ends when the button is
    // released outside it.
    if (event.type == SDL_MOUSEBUTTONUP) {
        if (!p.dragging || event.button.button != SDL_BUTTON_LEFT) return false;
        p.dragging = false;
        const PanelRow& row = Page().rows[p.row];
        const float now = ReadModSetting(row.setting);
        // The whole drag becomes one undo step: from 0.2 through many values to 0.5 is undone
        // straight to 0.2. A drag that ends where it began leaves none.
        if (now != p.dragFrom) {
            p.undo.push_back({{row.setting, p.dragFrom, now}});
            p.redo.clear();
        }
        return true;
    }
    const int x = event.button.x, y = event.button.y;
    if (event.button.button != SDL_BUTTON_LEFT || x < place.x || x >= place.x + place.w || y < place.y ||
        y >= place.y + place.h)
        return false;
    const int line = (y - place.y) / kPanelLineHeight;
    const int effect = line - kPanelFirstEffectRow, row = line - kPanelFirstSettingRow;
    if (effect >= 0 && effect < static_cast<int>(std::size(kEffects))) SelectEffect(effect);
    if (row >= 0 && row < Page().count) {
        p.row = row;
        // A click only selects a toggle, which Enter then switches. Other rows also start a drag,
        // unless editing is refused.
        if (Page().rows[row].kind != SettingKind::Bool && Editable()) {
            p.dragging = true;
            p.dragX = x;
            p.dragFrom = ReadModSetting(Page().rows[row].setting);
        }
    }
    return true; // over the panel: not the split line's
}

std::string ValueText(SettingKind kind, float value)
{
    char text[32];
    if (kind == SettingKind::Bool) return value != 0 ? "on" : "off";
    // Int values are floats here as well, hence "%.0f". Float values show two decimals, so 0.256
    // reads 0.26, although the setting keeps the full value.
    snprintf(text, sizeof text, kind == SettingKind::Int ? "%.0f" : "%.2f", static_cast<double>(value));
    return text;
}

// Builds the text anew from the mod's current values, so changes made elsewhere show up as well.
// The number of lines does not depend on the state, because short pages are padded with empty
// lines.
std::vector<Line> Lines()
{
    std::vector<Line> lines;
    lines.push_back(
        {std::string("Effects (Tab hides)") + (ModSettingsChanged() ? "   * not saved" : ""), kWhite, false});
    for (int i = 0; i < static_cast<int>(std::size(kEffects)); ++i) {
        // An effect whose shader is broken shows the error colour whether it is on or off.
        const bool on = ReadModSetting(kEffects[i].enable) != 0, broken = EffectShaderBroken(i);
        lines.push_back({std::to_string(i + 1) + "  " + kEffects[i].label + (on ? "   on" : "   off") +
                (broken ? "  (shader error)" : ""),
            broken   ? kBroken
                : on ? kOn
                     : kOff,
            i == p.effect && p.row < 0});
    }
    lines.push_back({std::string(kEffects[p.effect].label) + ":", kWhite, false});
    for (int i = 0; i < MostRows(); ++i) {
        if (i >= Page().count) {
            lines.push_back({"", kWhite, false});
            continue;
        }
        const PanelRow& row = Page().rows[i];
        std::string text =
            std::string("  ") + row.label + "  " + ValueText(row.kind, ReadModSetting(row.setting));
        if (row.kind != SettingKind::Bool)
            text +=
                "   (" + ValueText(row.kind, row.minimum) + " to " + ValueText(row.kind, row.maximum) + ")";
        lines.push_back({text, kWhite, i == p.row});
    }
    std::string hint;
    // Must come first: the later branch calls ModSettingDef, which needs the table. After that,
    // typing goes before a note, and a note before the general help.
    if (!ModSettingsSeen())
        hint = "the mod's settings cannot be seen";
    else if (p.typing)
        hint = std::string(Page().rows[p.row].label) + " = " + p.typed + "_  (Enter, Esc)";
    else if (!p.note.empty())
        hint = p.note;
    else if (p.row >= 0)
        hint = "drag, Enter types, R: " +
            ValueText(Page().rows[p.row].kind, ModSettingDef(Page().rows[p.row].setting).defaultValue) +
            ", Ctrl+Z/Y";
    else
        hint = "1-8 switch, click a setting, Ctrl+Z/Y";
    lines.push_back({hint, kHint, false});
    return lines;
}

} // namespace

// Remembers the menu's state between calls: one with `menuHeld` opens it, calls with neither flag
// leave it as it was, and `exitHeld` closes it, even when both are set.
void NoteMenuWidgets(bool menuHeld, bool exitHeld) { p.menuOpen = (p.menuOpen || menuHeld) && !exitHeld; }

// True when the panel has used the event up. Keys are looked at even while it is hidden, since Tab
// and the number keys bring it back; the mouse counts only while it is shown.
bool TakePanelEvent(const SDL_Event& event)
{
    if (p.typing) return TakeTypingEvent(event);
    switch (event.type) {
    case SDL_KEYDOWN:
        return TakeKey(event.key.keysym, event.key.repeat != 0);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
        return p.shown && TakeMouse(event);
    default:
        return false;
    }
}

// `values` must hold kEffectSettingCount numbers in the table's order; they are written as given,
// without the rows' bounds. The changes form a single undo step. True also when nothing differed,
// false only when editing is refused.
bool SetEverySetting(const std::vector<float>& values)
{
    if (!Editable()) return false;
    Edit edit;
    for (int i = 0; i < kEffectSettingCount; ++i) {
        const float before = ReadModSetting(i);
        if (values[i] == before) continue;
        WriteModSetting(i, values[i]);
        edit.push_back({i, before, values[i]});
    }
    p.note.clear();
    if (edit.empty()) return true;
    p.undo.push_back(std::move(edit));
    p.redo.clear();
    return true;
}

const std::vector<uint32_t>& PanelPixels()
{
    static const std::vector<uint32_t> none;
    // A hidden panel gives an empty vector. Otherwise the result refers to the panel's own buffer,
    // which a later call may overwrite.
    if (!p.shown) return none;
    std::vector<Line> lines = Lines();
    // Drawn again only when a text changed.
    if (lines == p.drawn) return p.pixels;
    p.drawn = std::move(lines);
    const std::vector<Line>& shown = p.drawn;
    Image text;
    text.width = kPanelWidth;
    // Four spare pixel rows lie below the last line.
    text.height = kPanelLineHeight * static_cast<int>(shown.size()) + 4;
    text.pixels.assign(static_cast<size_t>(text.width) * text.height * 4, 0);
    for (size_t i = 0; i < shown.size(); ++i)
        DrawLabel(
            text, 6, kPanelLineHeight * static_cast<int>(i + 1) - 3, kTextHeight, shown[i].text.c_str());
    std::vector<uint32_t>& pixels = p.pixels;
    pixels.assign(static_cast<size_t>(text.width) * text.height, 0);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // i / width is the pixel row. The spare rows at the bottom would give an index past the
        // end, so they count as the last line.
        const size_t line = std::min(shown.size() - 1, i / text.width / kPanelLineHeight);
        const uint32_t back = shown[line].selected ? kSelected : kBackground, fore = shown[line].colour;
        // The first of the label image's four bytes serves as the text's strength, from 0 to 255.
        const uint32_t level = text.pixels[i * 4];
        uint32_t pixel = level > 0 ? 0xFF000000u : back & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const int b = static_cast<int>(back >> shift & 0xFFu),
                      f = static_cast<int>(fore >> shift & 0xFFu);
            // Mixes each colour channel by that strength. Background 24, text 255 and level 128
            // give 24 + 231 * 128 / 255 = 139; level 0 leaves the background and 255 the pure text
            // colour.
            pixel |= static_cast<uint32_t>(b + (f - b) * static_cast<int>(level) / 255) << shift;
        }
        pixels[i] = pixel;
    }
    return pixels;
}

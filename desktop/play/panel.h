// The window's tuning panel, over the frame's top right: every effect with its state (number keys
// 1 to 8 switch them), the settings of the one selected with their values and the menu's bounds,
// changed by dragging with the mouse, typed (Enter), reset to their defaults (R), with undo and
// redo (Ctrl+Z, Ctrl+Y), and the mark of settings not yet saved. It writes the mod's own setting
// entries, the ones the menu takes its values from as it opens; while the menu is open it only
// shows them, as the menu writes its own values into them every frame.
#pragma once

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <vector>

#include "settings/effect_table.h"

inline constexpr int kPanelWidth = 300, kPanelLineHeight = 16;
// The panel's rows: its title, a row per effect, the selected effect's name, then its settings,
// then a line of help or of the value being typed.
inline constexpr int kPanelFirstEffectRow = 1;
inline constexpr int kPanelFirstSettingRow = kPanelFirstEffectRow + kEffectCount + 1;

// Whether the menu is open, from the widgets a frame holds: as the menu itself opens on its open
// widget and closes on its exit widget.
void NoteMenuWidgets(bool menuHeld, bool exitHeld);
// A key, text or mouse event: true when it was the panel's (every key while a value is typed). The
// mouse's position is the window's.
bool TakePanelEvent(const SDL_Event& event);
// Every setting (by EffectSettingIndex) set to `values` at once, one step for undo. False while
// the menu is open or the settings cannot be seen.
bool SetEverySetting(const std::vector<float>& values);
// The panel's pixels (ARGB8888 with alpha, kPanelWidth wide, rows top-down) as the settings stand
// now; empty while it is hidden (Tab shows and hides it). Valid until the next call.
const std::vector<uint32_t>& PanelPixels();

// The load-time set-up of every subsystem, in the order OnModLoad runs them.
#pragma once

void SetUpRenderChannel();
void SetUpRenderer();
// Binds Misc/SpeedFX and, only when it is on, hooks emu_FlushAltRenderTarget.
void SetUpSpeedBlur();
// The last step: binds the widget settings, builds the item table and hooks Render2dStuff.
void SetUpMenu();

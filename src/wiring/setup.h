// The load-time set-up of every subsystem, in the order OnModLoad runs them.
#pragma once

// True once the channel's host functions and queue are known and its two hooks are placed; nothing
// may push before, so the renderer is set up only then.
bool SetUpRenderChannel();
void SetUpRenderer(bool channelReady);
// Binds Misc/SpeedFX and, only when it is on, hooks emu_FlushAltRenderTarget.
void SetUpSpeedBlur();
// The last step: binds the widget settings, builds the item table and hooks Render2dStuff.
void SetUpMenu();

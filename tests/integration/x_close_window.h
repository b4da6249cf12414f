// A window's close button, as a window manager passes its click on.
#pragma once

// False when the display cannot be opened or the message not sent.
bool SendCloseMessage(const char* display, unsigned long window);

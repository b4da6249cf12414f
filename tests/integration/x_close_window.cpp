// What a window manager sends when a window's close button is clicked: WM_DELETE_WINDOW. Apart
// from the tests, since Xlib's macros clash with GoogleTest's names.
#include "x_close_window.h"

#include <X11/Xlib.h>

bool SendCloseMessage(const char* display, unsigned long window)
{
    Display* x = XOpenDisplay(display);
    if (x == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(x, window, False, NoEventMask, &event) != 0;
    XCloseDisplay(x);
    return sent;
}

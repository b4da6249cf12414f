// What a window manager sends when a window's close button is clicked: WM_DELETE_WINDOW. Apart
// from the tests, since Xlib's macros clash with GoogleTest's names.
#include "x_close_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Two independent helpers, each opening its own connection to the named display and closing it
// before returning. One posts a close request to a window as a client message, the other copies
// the window's pixels into an RGBA buffer. They report failure through the return value.
bool SendCloseMessage(const char* display, unsigned long window)
{
    Display* x = XOpenDisplay(display);
    if (x == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    // Format 32 makes the payload an array of longs: the protocol atom first, then the timestamp.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers to the client that created the window. The
    // request is only queued here; closing the display flushes it.
    const bool sent = XSendEvent(x, window, False, NoEventMask, &event) != 0;
    XCloseDisplay(x);
    return sent;
}

namespace {

// Xlib's own handler ends the process, and the test's clean-up with it.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

} // namespace

bool CaptureWindow(
    const char* display, unsigned long window, int& width, int& height, std::vector<uint8_t>& rgba)
{
    Display* x = XOpenDisplay(display);
    if (x == nullptr) return false;
    // The handler is process-wide and stays installed. With it, a vanished window yields 0 or null
    // below.
    XSetErrorHandler(IgnoreError);
    XWindowAttributes attributes{};
    XImage* image = nullptr;
    if (XGetWindowAttributes(x, window, &attributes) != 0)
        image = XGetImage(x, window, 0, 0, static_cast<unsigned>(attributes.width),
            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    // On failure the caller's width, height and buffer stay untouched.
    if (image != nullptr) {
        width = image->width;
        height = image->height;
        rgba.resize(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            for (int column = 0; column < width; ++column) {
                const unsigned long pixel = XGetPixel(image, column, y);
                uint8_t* out = &rgba[(static_cast<size_t>(y) * width + column) * 4];
                // Each cast keeps the low byte: 0x336699 gives 0x33, 0x66, 0x99.
                out[0] = static_cast<uint8_t>(pixel >> 16);
                out[1] = static_cast<uint8_t>(pixel >> 8);
                out[2] = static_cast<uint8_t>(pixel);
                out[3] = 255;
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(x);
    return image != nullptr;
}

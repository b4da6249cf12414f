// Link-time stand-in for the phone's libEGL.so, for the Debian cross build, which has no ARM EGL
// library: it gives the mod its dependency on libEGL.so and is never loaded.
#include "modframe/gles.h"

extern "C" GlExtensionFunction eglGetProcAddress(const char*) { return nullptr; }

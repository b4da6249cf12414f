// Link-time stand-in for the phone's libGLESv3.so, for the Debian cross build, which has no ARM
// GLES library: it gives the mod its dependency on libGLESv3.so and is never loaded.
#include "modframe/gles.h"

namespace {
template <typename T> T Nothing()
{
    return T();
}
} // namespace

#define LV_GLES_STUB(result, name, params) \
    extern "C" result name params { return Nothing<result>(); }
LV_GLES_FUNCTIONS(LV_GLES_STUB)

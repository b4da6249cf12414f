// The menu reaching into the renderer's render-thread room, and calling GL on the game thread: the
// check must refuse both.
#include "renderer/render_thread/handler.h"

void DrawPage() { glViewport(0, 0, 1, 1); }

// Which thread a function of the mod runs on. In the desktop world's debug and sanitizer builds
// (LV_THREAD_CHECKS) every entry point says which thread it belongs to, and a call on the wrong
// one stops the process with its name at once; elsewhere the checks compile to nothing.
#pragma once

#if defined(LV_THREAD_CHECKS)
// OnRenderInit: the calling thread is the render thread from now on.
void MarkRenderThread();
// A render-thread entry point: once the render thread is known, no other thread may call it.
void ExpectRenderThread(const char* function);
// A game-thread entry point: the render thread may not call it, unless the host runs its queue on
// the game thread (single-thread mode), which makes the two one.
void ExpectGameThread(const char* function);
#else
inline void MarkRenderThread() { }
inline void ExpectRenderThread(const char*) { }
inline void ExpectGameThread(const char*) { }
#endif

// The render thread: it owns the GL context and executes the render queue whenever a commit
// wakes it. In single-thread mode there is none and the game thread is the queue thread.
#pragma once

#include <mutex>

class RenderQueue;

// Starts the thread; false (and no thread) when it could not make the GL context current.
bool StartRenderThread(RenderQueue& queue);
// Lets the thread execute what is committed, then joins it.
void StopRenderThread();
// After a commit: the thread executes up to the new committed end.
void WakeRenderThread();
// Waits until the thread has executed everything committed; while the returned lock is held it
// stays idle, so the queue may be rewound.
std::unique_lock<std::mutex> WaitForRenderThread(RenderQueue& queue);

// The thread that executes the queue and makes the GL calls.
void BecomeQueueThread();
bool OnQueueThread();

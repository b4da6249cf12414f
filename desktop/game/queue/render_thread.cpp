// The render thread and the game's OS mutex functions.
#include "queue/render_thread.h"

#include <atomic>
#include <condition_variable>
#include <future>
#include <thread>

#include "exports/host_symbols.h"
#include "gl/gl_backend.h"
#include "queue/render_queue.h"

namespace {

// The render thread and what it waits on. Kept for the life of the process, never destroyed: a
// process may end without GameStandInShutdown, as a phone ends a game, and its exit must neither
// destroy a running thread (which aborts) nor a condition the thread waits on (which hangs).
struct RenderThreadState {
    std::thread thread;
    // Guards `stopping` and, while the thread runs, the queue's readPointer; the thread checks for
    // work only while holding it, so a wake that locks it after a commit is never lost.
    std::mutex wakeMutex;
    std::condition_variable work; // game thread to render thread: work or stop
    std::condition_variable idle; // render thread to game thread: caught up
    bool stopping = false;
    std::atomic<std::thread::id> queueThread;
};
RenderThreadState& Render = *new RenderThreadState();

void RenderThreadMain(RenderQueue* queue, std::promise<bool> ready)
{
    BecomeQueueThread();
    const bool current = MakeGlContextCurrent();
    ready.set_value(current);
    if (!current) return;
    std::unique_lock<std::mutex> lock(Render.wakeMutex);
    for (;;) {
        Render.work.wait(lock, [queue] {
            return Render.stopping || queue->committed.load(std::memory_order_acquire) != queue->readPointer;
        });
        const char* end = queue->committed.load(std::memory_order_acquire);
        if (end == queue->readPointer) break; // stopping, with nothing left
        char* read = queue->readPointer;
        lock.unlock();
        ExecutePackets(read, end);
        lock.lock();
        queue->readPointer = read;
        Render.idle.notify_all();
    }
    lock.unlock();
    ReleaseGlContext();
}

} // namespace

bool StartRenderThread(RenderQueue& queue)
{
    std::promise<bool> ready;
    std::future<bool> current = ready.get_future();
    Render.thread = std::thread(RenderThreadMain, &queue, std::move(ready));
    if (current.get()) return true;
    Render.thread.join();
    return false;
}

void StopRenderThread()
{
    {
        const std::lock_guard<std::mutex> lock(Render.wakeMutex);
        Render.stopping = true;
    }
    Render.work.notify_one();
    Render.thread.join();
    Render.stopping = false;
}

void WakeRenderThread()
{
    {
        const std::lock_guard<std::mutex> lock(Render.wakeMutex);
    }
    Render.work.notify_one();
}

std::unique_lock<std::mutex> WaitForRenderThread(RenderQueue& queue)
{
    std::unique_lock<std::mutex> lock(Render.wakeMutex);
    Render.idle.wait(
        lock, [&queue] { return queue.readPointer == queue.committed.load(std::memory_order_acquire); });
    return lock;
}

void BecomeQueueThread() { Render.queueThread.store(std::this_thread::get_id(), std::memory_order_release); }

bool OnQueueThread()
{
    return Render.queueThread.load(std::memory_order_acquire) == std::this_thread::get_id();
}

void OS_MutexObtain(void* mutex) { static_cast<std::mutex*>(mutex)->lock(); }

void OS_MutexRelease(void* mutex) { static_cast<std::mutex*>(mutex)->unlock(); }

// clang-format off
// Every datum that crosses the game thread and the render thread, and what orders it. The mod has
// no thread and no lock of its own; anything not listed here is touched by one thread only.
//
// | datum                                   | written by            | read by            | ordering |
// |-----------------------------------------|-----------------------|--------------------|----------|
// | packets in the host's render queue      | game (PushRenderCommand) | render (DispatchRenderCommand) | the host's commit: a full fence, an atomic RMW of the position word and a full fence, under the host's mutex when it asks; the host publishes and runs the queue |
// | effect program handles                  | game (first emu_SetAltRenderTarget) | render (OnShaderSelected) | published by the programs-created flag: release store, acquire load |
// | setting values (`fValue`, `nValue`)     | game (menu's setters) | both (passes, OnTextureSetup) | whole aligned words, relaxed atomics; no order between settings relied on |
// | `RsGlobal` width and height             | host                  | both               | relaxed atomic loads at every use |
// | log file and `LoggedTexts`              | both                  | both               | one mutex around every writer |
// | the GPU timers' figures (`PublishGpuFigures`) | render (read-back) | game (Stats page, log) | a sequence count: words stored with release after it turns odd, loaded with acquire before it is read again |
// | kept host addresses, hook old-code globals | the loading thread, in OnModLoad | both | written before the hooks that read them are placed; read-only afterwards |
//
// Render thread only: `GpuTimers`, `FrameTargets`, `EffectPrograms.idRange` and `.configured`, `MaxAnisotropy`; and
// the shader records' slots, on the assumption that the host reads them only while it executes
// its queue (emu_CustomShaderUniform queues the values and the render thread applies them).
// Game thread only: the config store after load, the menu, the speed blur, `StatsPageShown`,
// `FrameTimed`. Whether the render
// channel is up is known at load alone: SetUpRenderChannel's result, handed to SetUpRenderer.
//
// host/thread_check.h checks the entry points' threads in the desktop world's debug builds.
// clang-format on
#pragma once

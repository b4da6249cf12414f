// One bench command: every ratio, measured side by side in one run.

void RunStartupHeapBench();
void RunChannelBench();
void RunDispatchBench();
void RunComposeBench();
void RunMenuBench();
void RunEffectBytesBench();
void RunEffectGpuBench();
void RunWorldBench();
void RunIniBench();

int main()
{
    // Starts the mod as the loader does; the benches after it work on the started mod.
    RunStartupHeapBench();
    RunChannelBench();
    // Before any GL context is made: it measures against the GL library's no-op entries.
    RunDispatchBench();
    RunComposeBench();
    RunMenuBench();
    RunEffectBytesBench();
    RunEffectGpuBench();
    RunWorldBench();
    RunIniBench();
    return 0;
}

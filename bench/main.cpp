// One bench command: every ratio, measured side by side in one run.

void RunStartupHeapBench();
void RunChannelBench();
void RunComposeBench();
void RunMenuBench();
void RunEffectBytesBench();
void RunEffectGpuBench();

int main()
{
    // Starts the mod as the loader does; the benches after it work on the started mod.
    RunStartupHeapBench();
    RunChannelBench();
    RunComposeBench();
    RunMenuBench();
    RunEffectBytesBench();
    RunEffectGpuBench();
    return 0;
}

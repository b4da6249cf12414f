// The game stand-in's frame time with the mod loaded and every effect off, against the same run
// without the mod. A loaded mod stays in its process, so each run is a process of its own
// (lumenvista-world-frames), the kinds alternating round by round, the best of each kept. Each
// round starts with another kind, so that none is always the first after a pause or the last.
#include <cstdio>
#include <string>

#include "bench/bench_util.h"
#include "bench/world_frames.h"

namespace {

constexpr int kRounds = 9; // three starting with each kind

// Nanoseconds per frame of one run, or a negative number when it failed.
double RunWorld(const char* kind)
{
    const std::string command = std::string("'") + LV_WORLD_FRAMES + "' " + kind;
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) return -1;
    double ns = -1;
    if (std::fscanf(output, "%lf", &ns) != 1) ns = -1;
    return pclose(output) == 0 ? ns : -1;
}

} // namespace

void RunWorldBench()
{
    bench::PrintSection("desktop world (game stand-in, render thread, HUD on, every effect off)");
    bench::Ratio best{1e300, 1e300};
    double bestFast = 1e300;
    const char* const kinds[] = {bench::kWithMod, bench::kWithModFastPath, bench::kWithoutMod};
    for (int round = 0; round < kRounds; ++round) {
        double ns[3];
        for (int i = 0; i < 3; ++i) {
            const int kind = (round + i) % 3;
            ns[kind] = RunWorld(kinds[kind]);
        }
        const double with = ns[0], fast = ns[1], without = ns[2];
        if (with < 0 || fast < 0 || without < 0) {
            std::printf("skipped: a world run failed\n");
            return;
        }
        best.caseNs = std::min(best.caseNs, with);
        bestFast = std::min(bestFast, fast);
        best.floorNs = std::min(best.floorNs, without);
    }
    std::printf("%dx%d; the mod's run sets Misc/Anisotropy=0: llvmpipe's anisotropic filtering is\n"
                "costly and the game without the mod applies none\n",
        bench::kWorldWidth, bench::kWorldHeight);
    bench::PrintHeader();
    bench::PrintRatio("frame with the mod / without", best, 1.02);
    bench::PrintRatio("frame with the mod, fast path / without", bench::Ratio{bestFast, best.floorNs}, 1.02);
}

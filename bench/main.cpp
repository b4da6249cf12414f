// One bench command: every ratio, measured side by side in one run.
#include "bench/bench_util.h"

void RunChannelBench();

int main()
{
    bench::PrintHeader();
    RunChannelBench();
    return 0;
}

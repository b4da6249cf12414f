// The bytes a recorded pass sequence moves at 1920 x 1080 with every texel fetch counted as
// traffic, no cache assumed (effect_bytes_bench.cpp).
#pragma once

#include <vector>

#include "bench/effect_passes.h"

double TapCountBytes(const std::vector<bench::PassStep>& steps);

// The fuzz targets' invariant check: a broken invariant aborts, so libFuzzer keeps the input that
// broke it. Independent of NDEBUG, unlike assert.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FuzzCheckFailed(const char* condition, const char* file, int line)
{
    fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    abort();
}

// Variadic, so that a condition may hold braced lists with commas.
#define FUZZ_CHECK(...) ((__VA_ARGS__) ? (void)0 : FuzzCheckFailed(#__VA_ARGS__, __FILE__, __LINE__))

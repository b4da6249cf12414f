// A small game library for the loader stand-in's tests. Like the game stand-in it reports an
// image region as its base, reaches a hookable function only through a hook slot, and calls
// through stored callees: one exported pointer and one call site in the image region.
#include <cstddef>
#include <cstdint>

#include "standin_abi.h"

#define TEST_EXPORT __attribute__((visibility("default")))

namespace {

using UnaryFn = int (*)(int);
using AddFn = int (*)(int, int);

int Add(int a, int b) { return a + b; }

int Twice(int x) { return 2 * x; }

// The call site sits at offset 0x100 of the image region, as fixed offsets do in the game.
struct ImageRegion {
    unsigned char code[0x100];
    UnaryFn callSite;
};
static_assert(offsetof(ImageRegion, callSite) == 0x100);
ImageRegion image = {{}, &Twice};

void* addSlot = reinterpret_cast<void*>(&Add);

} // namespace

extern "C" {

TEST_EXPORT int TestGameAdd(int a, int b) { return reinterpret_cast<AddFn>(addSlot)(a, b); }

TEST_EXPORT UnaryFn TestGameStoredCallee = &Twice;

TEST_EXPORT int TestGameCallStored(int x) { return TestGameStoredCallee(x); }

TEST_EXPORT int TestGameRunCallSite(int x) { return image.callSite(x); }

TEST_EXPORT uintptr_t __aml_image_base = reinterpret_cast<uintptr_t>(&image);

TEST_EXPORT StandInHookSlot __aml_hook_slots[] = {
    {reinterpret_cast<void*>(&TestGameAdd), &addSlot},
    {nullptr, nullptr},
};

} // extern "C"

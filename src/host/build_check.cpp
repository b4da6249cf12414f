#include "host/build_check.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "host/host_layout.h"
#include "host/host_symbols.h"
#include "modframe/modinfo.h"

bool DecodeThumbCall(uint16_t first, uint16_t second, uint32_t address, uint32_t* target)
{
    // BL (T1): 11110 S imm10 | 11 J1 1 J2 imm11; BLX (T2): 11110 S imm10H | 11 J1 0 J2 imm10L 0.
    if ((first & 0xF800u) != 0xF000u || (second & 0xC000u) != 0xC000u) return false;
    const bool isBl = (second & 0x1000u) != 0;
    if (!isBl && (second & 1u) != 0) return false;
    const uint32_t s = (first >> 10) & 1u;
    const uint32_t i1 = ~(((second >> 13) & 1u) ^ s) & 1u;
    const uint32_t i2 = ~(((second >> 11) & 1u) ^ s) & 1u;
    uint32_t offset =
        (s << 24) | (i1 << 23) | (i2 << 22) | ((first & 0x3FFu) << 12) | ((second & 0x7FFu) << 1);
    if (s != 0) offset |= 0xFE000000u; // sign-extend the 25-bit offset
    const uint32_t pc = address + 4;
    *target = isBl ? pc + offset : (pc & ~3u) + offset;
    return true;
}

namespace {

// The address a call site of the host reaches, or 0 when it holds no call.
uintptr_t CallTarget(uintptr_t site)
{
#if defined(__arm__)
    uint16_t halves[2];
    memcpy(halves, reinterpret_cast<const void*>(site), sizeof halves);
    uint32_t target = 0;
    return DecodeThumbCall(halves[0], halves[1], static_cast<uint32_t>(site), &target) ? target : 0;
#else
    // The desktop world models a call site as the stored address of its callee.
    uintptr_t callee = 0;
    memcpy(&callee, reinterpret_cast<const void*>(site), sizeof callee);
    return callee;
#endif
}

uintptr_t StoredPointer(uintptr_t address)
{
    uintptr_t value = 0;
    memcpy(&value, reinterpret_cast<const void*>(address), sizeof value);
    return value;
}

// True when `address` lies in the same loaded object as `reference`, a known host symbol.
bool InHostLibrary(uintptr_t address, const void* reference)
{
    Dl_info hostInfo{};
    Dl_info info{};
    if (address == 0 || dladdr(reference, &hostInfo) == 0) return false;
    return dladdr(reinterpret_cast<const void*>(address), &info) != 0 && info.dli_fbase == hostInfo.dli_fbase;
}

} // namespace

bool CheckHostBuild(char (&reason)[kHostBuildReasonBytes])
{
    const auto fail = [&reason](const char* format, uint32_t offset = 0) {
        snprintf(reason, sizeof reason, format, offset);
        return false;
    };
    if (pGame == 0) return fail("the host library's base is unknown");
    void* shaderSet = host::FindHostSymbol("_Z19emu_CustomShaderSetPv");
    if (shaderSet == nullptr) return fail("emu_CustomShaderSet is missing");
#if defined(__arm__)
    // Thumb function addresses carry bit 0; call targets do not.
    const uintptr_t shaderSetCode = reinterpret_cast<uintptr_t>(shaderSet) & ~uintptr_t{1};
#else
    // Elsewhere bit 0 is part of the address: functions need not start on an even byte.
    const uintptr_t shaderSetCode = reinterpret_cast<uintptr_t>(shaderSet);
#endif

    if (CallTarget(pGame + kCustomShaderSetCall) != shaderSetCode)
        return fail("the frame's call at 0x%X does not call emu_CustomShaderSet", kCustomShaderSetCall);
    if (!InHostLibrary(CallTarget(pGame + kShaderCompileFailedCall), shaderSet))
        return fail("the call at 0x%X does not reach host code", kShaderCompileFailedCall);
    if (!InHostLibrary(StoredPointer(pGame + kShaderSelectPointer), shaderSet))
        return fail("the pointer at 0x%X does not point into host code", kShaderSelectPointer);
    if (!InHostLibrary(StoredPointer(pGame + kReattachDepthPointer), shaderSet))
        return fail("the pointer at 0x%X does not point into host code", kReattachDepthPointer);
    if (!InHostLibrary(pGame + kTextureSetupFunction, shaderSet))
        return fail("the function at 0x%X does not lie in the host library", kTextureSetupFunction);
    return true;
}

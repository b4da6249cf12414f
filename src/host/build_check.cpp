#include "host/build_check.h"

#include <link.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "host/host_layout.h"
#include "host/host_symbols.h"
#include "modframe/modinfo.h"

bool HostBuildMatches = false;

bool DecodeThumbCall(uint16_t first, uint16_t second, uint32_t address, uint32_t* target)
{
    // BL (T1): 11110 S imm10 | 11 J1 1 J2 imm11; BLX (T2): 11110 S imm10H | 11 J1 0 J2 imm10L 0.
    if ((first & 0xF800u) != 0xF000u || (second & 0xC000u) != 0xC000u) return false;
    const bool isBl = (second & 0x1000u) != 0;
    if (!isBl && (second & 1u) != 0) return false;
    const uint32_t sign = (first >> 10) & 1u;
    const uint32_t i1 = ~(((second >> 13) & 1u) ^ sign) & 1u;
    const uint32_t i2 = ~(((second >> 11) & 1u) ^ sign) & 1u;
    uint32_t offset =
        (sign << 24) | (i1 << 23) | (i2 << 22) | ((first & 0x3FFu) << 12) | ((second & 0x7FFu) << 1);
    if (sign != 0) offset |= 0xFE000000u; // sign-extend the 25-bit offset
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

struct SegmentQuery {
    uintptr_t reference; // an address known to lie in the host library
    uintptr_t address;
    size_t size;
    bool inside;
};

// Stops at the loaded object that holds the reference and says whether the whole range lies in one
// of its readable segments.
int FindInObject(dl_phdr_info* object, size_t, void* data)
{
    auto* query = static_cast<SegmentQuery*>(data);
    bool holdsReference = false;
    bool holdsRange = false;
    for (size_t i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_R) == 0) continue;
        const uintptr_t start = object->dlpi_addr + segment.p_vaddr;
        const uintptr_t length = segment.p_memsz;
        // Unsigned differences: an address below the start wraps to a large one.
        holdsReference |= query->reference - start < length;
        holdsRange |= query->address - start < length && query->size <= length - (query->address - start);
    }
    if (!holdsReference) return 0;
    query->inside = holdsRange;
    return 1;
}

// True when `size` bytes from `address` lie in the loaded segments of the object that holds
// `reference`, a known host symbol: only then may they be read.
bool InHostLibrary(uintptr_t address, size_t size, uintptr_t reference)
{
    SegmentQuery query{reference, address, size, false};
    dl_iterate_phdr(FindInObject, &query);
    return query.inside;
}

// Every fixed offset that the check reads or the hooks patch. A smaller or other build may end
// before one of them: each is checked against the loaded image before anything reads it.
struct FixedAddress {
    uint32_t offset;
    const char* outside; // a format of the offset
};
const FixedAddress kFixedAddresses[] = {
    {kCustomShaderSetCall, "the frame's call at 0x%X lies outside the host library"},
    {kShaderCompileFailedCall, "the call at 0x%X lies outside the host library"},
    {kShaderSelectPointer, "the pointer at 0x%X lies outside the host library"},
    {kReattachDepthPointer, "the pointer at 0x%X lies outside the host library"},
    {kTextureSetupFunction, "the function at 0x%X does not lie in the host library"},
};
// A call site or a stored pointer is one 32-bit word; a hooked function's start is patched over
// as much.
constexpr size_t kWordBytes = 4;

} // namespace

bool CheckHostBuild(char (&reason)[kHostBuildReasonBytes])
{
    const auto fail = [&reason](const char* format, uint32_t offset = 0) {
        snprintf(reason, sizeof reason, format, offset);
        return false;
    };
    if (pGame == 0) return fail("the host library's base is unknown");
    void* shaderSet = host::FindHostSymbol(HostSymbol::Channel_emu_CustomShaderSet);
    if (shaderSet == nullptr) return fail("emu_CustomShaderSet is missing");
#if defined(__arm__)
    // Thumb function addresses carry bit 0; call targets do not.
    const uintptr_t shaderSetCode = reinterpret_cast<uintptr_t>(shaderSet) & ~uintptr_t{1};
#else
    // Elsewhere bit 0 is part of the address: functions need not start on an even byte.
    const uintptr_t shaderSetCode = reinterpret_cast<uintptr_t>(shaderSet);
#endif

    for (const FixedAddress& fixed : kFixedAddresses) {
        if (!InHostLibrary(pGame + fixed.offset, kWordBytes, shaderSetCode))
            return fail(fixed.outside, fixed.offset);
    }
    if (CallTarget(pGame + kCustomShaderSetCall) != shaderSetCode)
        return fail("the frame's call at 0x%X does not call emu_CustomShaderSet", kCustomShaderSetCall);
    if (!InHostLibrary(CallTarget(pGame + kShaderCompileFailedCall), 1, shaderSetCode))
        return fail("the call at 0x%X does not reach host code", kShaderCompileFailedCall);
    if (!InHostLibrary(StoredPointer(pGame + kShaderSelectPointer), 1, shaderSetCode))
        return fail("the pointer at 0x%X does not point into host code", kShaderSelectPointer);
    if (!InHostLibrary(StoredPointer(pGame + kReattachDepthPointer), 1, shaderSetCode))
        return fail("the pointer at 0x%X does not point into host code", kReattachDepthPointer);
    return true;
}

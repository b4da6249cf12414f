// The fixed offsets and the render-queue fields belong to one build of the host library; against
// any other they address unrelated code. This makes sure the host is that build before anything
// relies on them.
#pragma once

#include <cstdint>

// Decodes a Thumb-2 BL or BLX whose first halfword lies at `address`. Stores the address it
// calls (Thumb bit clear) and returns true; false when the halfwords are neither instruction.
bool DecodeThumbCall(uint16_t first, uint16_t second, uint32_t address, uint32_t* target);

// Null when the host library is the build the offsets belong to; otherwise the check that failed.
const char* CheckHostBuild();

// True once the render channel's set-up has run the check and it passed. The record layouts and
// virtual slots that the speed blur relies on belong to that same build.
extern bool HostBuildMatches;

// The bare work of one push into the host's render queue, the floor that the mod's pushes are
// measured against: the seven words of the packet, two full fences and the commit's atomic
// operation.
#pragma once

#include <cstdint>

#include "host/host_layout.h"

namespace bench {

inline void BarePush(uint32_t address, uint32_t* position, uint32_t type, uint32_t a0 = 0, uint32_t a1 = 0)
{
    auto* packet = reinterpret_cast<volatile uint32_t*>(static_cast<uintptr_t>(address));
    packet[0] = kModCommandNumber;
    packet[1] = type;
    packet[2] = a0;
    packet[3] = a1;
    packet[4] = 0;
    packet[5] = 0;
    packet[6] = 0;
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
    __atomic_fetch_or(position, 0u, __ATOMIC_SEQ_CST);
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
}

} // namespace bench

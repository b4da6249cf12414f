// Looking up host symbols: each subsystem resolves its own record of them (host_symbol_table.h)
// once, during set-up, and only reads it afterwards. Functions are called with their readable
// signatures; variables are read through their address at every use, never copied. A null field
// is a symbol the host did not export.
#pragma once

#include <cstdint>

#include "host/host_layout.h"
#include "host/host_symbol_table.h"

namespace host {

// Looks up one host symbol through the loader; a missing one is logged by name, once.
void* FindHostSymbol(const char* name);
inline void* FindHostSymbol(HostSymbol symbol) { return FindHostSymbol(HostSymbolName(symbol)); }

// Looks up `name` into `out`; false (logged) when the host does not export it.
template <typename T> bool Resolve(T& out, const char* name)
{
    out = reinterpret_cast<T>(FindHostSymbol(name));
    return out != nullptr;
}

// Looks up a row of the table when `phase` is the one its need takes: a WhenOn row once its
// subsystem's switch is on, every other at set-up. True when found, or when not looked up now.
template <typename T> bool ResolveRow(T& out, const char* name, HostNeed need, HostPhase phase)
{
    if ((need == HostNeed::WhenOn) != (phase == HostPhase::WhenOn)) return true;
    return Resolve(out, name);
}
inline void LookUpInOrder(const char* name, HostPhase phase)
{
    if (phase == HostPhase::AtSetUp) FindHostSymbol(name);
}

// The screen size, read from a record's `RsGlobal` at each use.
inline int32_t ScreenWidth(const RsGlobalView* rsGlobal)
{
    return __atomic_load_n(&rsGlobal->width, __ATOMIC_RELAXED);
}
inline int32_t ScreenHeight(const RsGlobalView* rsGlobal)
{
    return __atomic_load_n(&rsGlobal->height, __ATOMIC_RELAXED);
}

} // namespace host

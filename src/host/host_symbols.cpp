/*
 * Turns a symbol name into its address through `hGame`, or null.
 */
#include "host/host_symbols.h"

#include "modframe/aml.h"
#include "modframe/log_texts.h"
#include "modframe/modinfo.h"

namespace host {

void* FindHostSymbol(const char* name)
{
    // A null `aml` counts as a missing symbol and is logged alike.
    void* address = aml != nullptr ? aml->FindSymbol(hGame, name) : nullptr;
    if (address == nullptr) logline::HostSymbolNotFound(name);
    return address;
}

} // namespace host

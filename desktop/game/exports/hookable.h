// The game reaches each function that a mod may hook only through a hook slot, listed in
// __aml_hook_slots: the exported function forwards through the slot, which holds the game's own
// body until the loader's HookFunction puts a replacement there. Every caller in the game calls the
// exported function, so a hooked slot redirects every call.
#pragma once

// Defines the function `Name`, which forwards through its slot `Slot`, and the slot, which starts
// out holding `Body`: the game's own code, whose definition follows the macro.
#define HOOKABLE_HOST_FUNCTION(Ret, Name, Slot, Body, Params, Args)                                          \
    static Ret Body Params;                                                                                  \
    void* Slot = reinterpret_cast<void*>(&Body);                                                             \
    Ret Name Params { return reinterpret_cast<Ret(*) Params>(Slot) Args; }                                   \
    static Ret Body Params

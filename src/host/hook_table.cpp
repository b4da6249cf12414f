/*
 * Defines the single table of old host code, all slots null at start.
 */
#include "host/hook_table.h"

HookTable Hooks = {};

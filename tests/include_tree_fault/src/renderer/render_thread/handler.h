// A render-thread header that reaches up into the game thread's passes: the check must refuse it.
#pragma once

#include "renderer/pass.h"

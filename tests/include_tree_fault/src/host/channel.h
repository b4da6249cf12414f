// A ground header that reaches up into the renderer: the include check must refuse it.
#pragma once

#include "renderer/pass.h"

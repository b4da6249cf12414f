// The load-time set-up of the host bridge and the renderer (steps of OnModLoad).
#pragma once

void SetUpRenderChannel();
void SetUpRenderer();

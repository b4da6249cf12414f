// The library builds with hidden visibility; only what the loader and the config interface read
// is marked for export, and cmake/exports.map keeps everything else local.
#pragma once

#define LV_EXPORT __attribute__((visibility("default")))

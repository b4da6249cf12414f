// The font of the game stand-in's text and of the preview tool's labels.
#pragma once

// From Debian's fonts-dejavu-core.
inline constexpr const char kDejaVuSansPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// What the bench and its world-frames program agree on: the two kinds of run and the screen.
#pragma once

namespace bench {

inline constexpr char kWithMod[] = "with-mod";
inline constexpr char kWithModFastPath[] = "with-mod-fast-path"; // Misc/FastPath=1
inline constexpr char kWithoutMod[] = "without-mod";
inline constexpr int kWorldWidth = 640;
inline constexpr int kWorldHeight = 360;

} // namespace bench

// Unique memory traffic of the GL calls made while counting, as a tiled GPU with a texture cache
// moves it: each draw reads every texture its program samples once, at the texture's size, and
// writes its viewport of the target once (reading it too when it blends or fetches the
// framebuffer); each copy or blit reads its source rectangle and writes its destination once.
// Every colour texel is 4 bytes (GPUs store RGB8 padded); depth its stored size (16-bit 2 bytes,
// 24-bit and 32-bit 4). The bench's executable defines the GL entries it counts, in front of the
// GL library, so the mod's own calls are seen too.
#pragma once

namespace gl_traffic {

struct Totals {
    double readBytes = 0;
    double writeBytes = 0;
    int draws = 0;
    int copies = 0; // glCopyTexSubImage2D, glCopyTexImage2D and glBlitFramebuffer
    double bytes() const { return readBytes + writeBytes; }
};

// Counts from now on, from zero.
void Start();
// Stops counting; what was counted since Start.
Totals Stop();

} // namespace gl_traffic

// The frame's effect passes, run at the host's call of emu_CustomShaderSet in its frame rendering.
#pragma once

// Replaces that call; only its first argument is used. Game thread.
void ComposeFrame(void* arg);

// Copies the framebuffer into the scene copy: every pass starts from what the one before drew.
void CaptureFrame();

// The effects that run this frame: switched on, with the programs they draw with.
struct FrameEffects {
    bool fxaa;
    bool dof;
    bool bloom;
    bool colorCorrection;
    bool vignette;
    bool emboss;
    bool trails;
};
FrameEffects EffectsOfFrame();

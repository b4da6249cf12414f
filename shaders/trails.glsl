// Motion trails: blends this frame with the finished image of the frame before. As that image
// already holds earlier trails, each frame fades out over the following ones.
VERTEX_START
// Full-screen quad: corners in clip space, texture coordinates passed on unchanged.
attribute vec2 a_Position;
attribute vec2 a_TexCoord;
varying vec2 v_TexCoord;

void main()
{
    v_TexCoord = a_TexCoord;
    gl_Position = vec4(a_Position, 0.0, 1.0);
}
VERTEX_END
FRAGMENT_START
precision highp float;

uniform sampler2D Diffuse;          // this frame
uniform sampler2D PrevFrameTexture; // last frame's finished image
uniform float u_settings;           // intensity: 0 shows this frame only, 1 the previous one only
varying vec2 v_TexCoord;

// EFFECT_START
// A level and a half of the 8-bit frame: a difference of one level is none, and a step of 1.5
// levels moves at least one whichever way the frame's conversion rounds.
const float STEP = 1.5 / 255.0;

vec3 Effect(vec3 current, vec2 at)
{
    vec3 fromCurrent = texture2D(PrevFrameTexture, at).rgb - current;
    vec3 trail = u_settings * fromCurrent;
    if (u_settings >= 0.0 && u_settings < 1.0) {
        // Stored at 8 bits, a fading trail would stall a few levels off a still image (where the
        // intensity times the difference rounds back to the difference). Each channel steps at
        // least one level closer every frame, and within one level it is this frame exactly.
        vec3 closer = max(abs(fromCurrent) - STEP, 0.0);
        trail = sign(fromCurrent) * min(abs(trail), closer);
    }
    return current + trail;
}
// EFFECT_END

void main() { gl_FragColor = vec4(Effect(texture2D(Diffuse, v_TexCoord).rgb, v_TexCoord), 1.0); }
FRAGMENT_END

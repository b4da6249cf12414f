// The frame of the fast path's one per-pixel draw. It holds no effect: when the mod loads it sets
// the part of each per-pixel effect's own file that is on (between its EFFECT_START and
// EFFECT_END lines, see README.md) where the PER_PIXEL lines stand, in the effects' order, each
// reading the image as the one before left it. Drawn as it stands, it passes the frame through.
VERTEX_START
attribute vec2 a_Position;
attribute vec2 a_TexCoord;
varying vec2 v_TexCoord;

// The host's uniform slots, each holding the effects' uniforms one after another.
uniform vec4 u_Resolution;
uniform vec4 u_texelDelta;
uniform vec4 u_Blur;
uniform vec4 u_settings;
uniform vec4 u_settings1;

// PER_PIXEL_EFFECTS

void main()
{
    v_TexCoord = a_TexCoord;
    gl_Position = vec4(a_Position, 0.0, 1.0);
    // PER_PIXEL_CORNERS
}
VERTEX_END
FRAGMENT_START
precision highp float;

uniform sampler2D Diffuse;          // the frame as the stages before left it
uniform sampler2D BlurTexture;
uniform sampler2D DepthTexture;
uniform sampler2D PrevFrameTexture; // last frame's finished image
uniform sampler2D KeptLayer;        // depth of field's blurred layer, beside bloom's
uniform vec4 u_Resolution;
uniform vec4 u_texelDelta;
uniform vec4 u_Blur;
uniform vec4 u_settings;
uniform vec4 u_settings1;
varying vec2 v_TexCoord;

#ifdef IN_PLACE
// Drawn in place: the pixel as the framebuffer drawn into holds it (its effects read no other).
vec3 Stage0(vec2 at) { return gl_LastFragData[0].rgb; }
#else
vec3 Stage0(vec2 at) { return texture2D(Diffuse, at).rgb; }
#endif

// PER_PIXEL_EFFECTS

#ifndef FRAME
#define FRAME Stage0
#endif

void main() { gl_FragColor = vec4(FRAME(v_TexCoord), 1.0); }
FRAGMENT_END

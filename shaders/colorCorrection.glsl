// Colour correction: hue rotation, saturation, contrast, brightness and gamma, in this order.
// The neutral settings (0, 1, 1, 1 and hue 0) leave the image unchanged.
VERTEX_START
// Full-screen quad. The hue rotation and the gamma exponent depend on the settings alone, so they
// are worked out here, once per corner, rather than for every pixel.
attribute vec2 a_Position;
attribute vec2 a_TexCoord;
varying vec2 v_TexCoord;

uniform vec4 u_settings;   // brightness (added), saturation, contrast (around mid grey), gamma
uniform float u_settings1; // hue rotation in turns: 0 none, 1 a full turn

// EFFECT_START
varying vec3 v_HueRow0;
varying vec3 v_HueRow1;
varying vec3 v_HueRow2;
varying float v_GammaExponent;

const float TWO_PI = 6.2831853;

void EffectCorner()
{
    // Rotation about the grey axis (Rodrigues' formula), which keeps greys grey.
    float angle = u_settings1 * TWO_PI;
    float c = cos(angle);
    float s = sin(angle) * 0.57735027;
    float t = (1.0 - c) / 3.0;
    v_HueRow0 = vec3(c + t, t - s, t + s);
    v_HueRow1 = vec3(t + s, c + t, t - s);
    v_HueRow2 = vec3(t - s, t + s, c + t);
    // The menu lets gamma reach 0 and below.
    v_GammaExponent = 1.0 / max(u_settings.w, 0.01);
}
// EFFECT_END

void main()
{
    EffectCorner();
    v_TexCoord = a_TexCoord;
    gl_Position = vec4(a_Position, 0.0, 1.0);
}
VERTEX_END
FRAGMENT_START
precision highp float;

uniform sampler2D Diffuse;
uniform vec4 u_settings;   // brightness (added), saturation, contrast (around mid grey), gamma
uniform float u_settings1; // hue rotation in turns
varying vec2 v_TexCoord;

// EFFECT_START
varying vec3 v_HueRow0;
varying vec3 v_HueRow1;
varying vec3 v_HueRow2;
varying float v_GammaExponent;

const vec3 LUMA = vec3(0.299, 0.587, 0.114);

// The steps whose neutral setting the arithmetic alone would not undo are skipped by a test of the
// setting itself: where the fast path builds a neutral setting in as a constant, the test and the
// step go at compile time.
vec3 Effect(vec3 color, vec2 at)
{
    if (u_settings1 != 0.0) color = vec3(dot(v_HueRow0, color), dot(v_HueRow1, color), dot(v_HueRow2, color));
    color = mix(vec3(dot(color, LUMA)), color, u_settings.y);
    // Contrast around mid grey, then brightness: a neutral pair adds a constant 0.
    color = clamp(color * u_settings.z + (0.5 - 0.5 * u_settings.z + u_settings.x), 0.0, 1.0);
    // pow is the dearest step; a neutral gamma skips it.
    if (u_settings.w != 1.0) color = pow(color, vec3(v_GammaExponent));
    return color;
}
// EFFECT_END

void main() { gl_FragColor = vec4(Effect(texture2D(Diffuse, v_TexCoord).rgb, v_TexCoord), 1.0); }
FRAGMENT_END

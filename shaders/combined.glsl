// The per-pixel effects in one draw, for the fast path: colour correction, vignette, emboss and
// trails, in this order, each as its own file computes it. An effect that is off is given neutral
// settings (brightness 0, saturation, contrast and gamma 1, hue 0; vignette, emboss and trails
// power 0), which leave the image as it is; emboss and trails then skip their extra fetches.
VERTEX_START
// Full-screen quad. The colour correction's hue rotation, saturation, contrast and brightness are
// one affine map with no clamp between them, so they are folded here, once per corner, into three
// rows and an offset; so are the gamma exponent and the emboss's two sample points.
attribute vec2 a_Position;
attribute vec2 a_TexCoord;
varying vec2 v_TexCoord;
varying vec2 v_Behind;
varying vec2 v_Ahead;
varying vec3 v_Row0;
varying vec3 v_Row1;
varying vec3 v_Row2;
varying float v_Offset;
varying float v_GammaExponent;

uniform vec4 u_settings;   // colour correction: brightness (added), saturation, contrast, gamma
uniform vec4 u_settings1;  // x: hue rotation in turns, y: vignette power, z: vignette aspect, w: trails intensity
uniform vec2 u_Resolution; // width and height in pixels
uniform vec3 u_texelDelta; // emboss: x power, y offset in texels, z angle of the light in degrees

const float TWO_PI = 6.2831853;
const vec3 LUMA = vec3(0.299, 0.587, 0.114);

void main()
{
    // Rotation about the grey axis (Rodrigues' formula), as colorCorrection.glsl turns the hue.
    float angle = u_settings1.x * TWO_PI;
    float c = cos(angle);
    float s = sin(angle) * 0.57735027;
    float t = (1.0 - c) / 3.0;
    vec3 hue0 = vec3(c + t, t - s, t + s);
    vec3 hue1 = vec3(t + s, c + t, t - s);
    vec3 hue2 = vec3(t - s, t + s, c + t);
    // Then saturation, mix(luma, colour, saturation), and contrast around mid grey.
    vec3 lumaRow = LUMA.x * hue0 + LUMA.y * hue1 + LUMA.z * hue2;
    float saturation = u_settings.y;
    float contrast = u_settings.z;
    v_Row0 = contrast * (saturation * hue0 + (1.0 - saturation) * lumaRow);
    v_Row1 = contrast * (saturation * hue1 + (1.0 - saturation) * lumaRow);
    v_Row2 = contrast * (saturation * hue2 + (1.0 - saturation) * lumaRow);
    v_Offset = 0.5 - 0.5 * contrast + u_settings.x;
    v_GammaExponent = 1.0 / max(u_settings.w, 0.01);

    float light = radians(u_texelDelta.z);
    vec2 offset = vec2(cos(light), sin(light)) * u_texelDelta.y / u_Resolution;
    v_TexCoord = a_TexCoord;
    v_Behind = a_TexCoord - offset;
    v_Ahead = a_TexCoord + offset;
    gl_Position = vec4(a_Position, 0.0, 1.0);
}
VERTEX_END
FRAGMENT_START
precision highp float;

uniform sampler2D Diffuse;          // this frame
uniform sampler2D PrevFrameTexture; // last frame's finished image
uniform vec4 u_settings1;           // x: hue, y: vignette power, z: vignette aspect, w: trails intensity
uniform vec3 u_texelDelta;          // emboss: x power
varying vec2 v_TexCoord;
varying vec2 v_Behind;
varying vec2 v_Ahead;
varying vec3 v_Row0;
varying vec3 v_Row1;
varying vec3 v_Row2;
varying float v_Offset;
varying float v_GammaExponent;

const vec3 LUMA = vec3(0.299, 0.587, 0.114);
// A level and a half of the 8-bit frame, as trails.glsl steps.
const float STEP = 1.5 / 255.0;

vec3 CorrectColour(vec3 color)
{
    color = clamp(vec3(dot(v_Row0, color), dot(v_Row1, color), dot(v_Row2, color)) + v_Offset, 0.0, 1.0);
    if (v_GammaExponent != 1.0) color = pow(color, vec3(v_GammaExponent));
    return color;
}

vec3 Vignette(vec3 color, vec2 at)
{
    vec2 fromCentre = at - 0.5;
    fromCentre.x *= u_settings1.z;
    float distance2 = 2.0 * dot(fromCentre, fromCentre);
    return color * clamp(1.0 - u_settings1.y * distance2, 0.0, 1.0);
}

// The image as colour correction and vignette leave it, at one point: what emboss reads.
vec3 Graded(vec2 at) { return Vignette(CorrectColour(texture2D(Diffuse, at).rgb), at); }

void main()
{
    vec3 color = Graded(v_TexCoord);
    if (u_texelDelta.x != 0.0) {
        float relief = dot(Graded(v_Behind) - Graded(v_Ahead), LUMA);
        color = clamp(color + u_texelDelta.x * relief, 0.0, 1.0);
    }
    if (u_settings1.w != 0.0) {
        // As trails.glsl: each channel steps at least one level closer to this frame every frame,
        // and within one level it is this frame exactly, so a still image stays itself.
        vec3 fromCurrent = texture2D(PrevFrameTexture, v_TexCoord).rgb - color;
        vec3 trail = u_settings1.w * fromCurrent;
        if (u_settings1.w >= 0.0 && u_settings1.w < 1.0)
            trail = sign(fromCurrent) * min(abs(trail), max(abs(fromCurrent) - STEP, 0.0));
        color += trail;
    }
    gl_FragColor = vec4(color, 1.0);
}
FRAGMENT_END

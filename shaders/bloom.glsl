// Bloom, last step: the frame with the blurred bright layer added on top.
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

uniform sampler2D Diffuse;     // the frame
uniform sampler2D BlurTexture; // the blurred bright layer
uniform vec2 u_settings;       // x: power (strength of the layer), y: chroma (saturation of the layer)
varying vec2 v_TexCoord;

// EFFECT_START
const vec3 LUMA = vec3(0.299, 0.587, 0.114);

// The layer is read at the pixel drawn, not at `at`: where an effect after it in one draw reads
// the points around the pixel (sharpen, emboss), each of them gets the pixel's glow, which a layer
// blurred this wide barely changes from one pixel to the next, and the layer is read once.
vec3 Effect(vec3 scene, vec2 at)
{
    vec3 glow = texture2D(BlurTexture, v_TexCoord).rgb;
    glow = max(mix(vec3(dot(glow, LUMA)), glow, u_settings.y), 0.0);
    return clamp(scene + u_settings.x * glow, 0.0, 1.0);
}
// EFFECT_END

void main() { gl_FragColor = vec4(Effect(texture2D(Diffuse, v_TexCoord).rgb, v_TexCoord), 1.0); }
FRAGMENT_END

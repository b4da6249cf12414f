// Emboss: relief lighting from the luma difference of two samples on either side of each pixel,
// added to the image. Flat areas have no difference and stay as they are.
VERTEX_START
// Full-screen quad. The step to the two samples depends on the settings alone, so it is worked
// out here, once per corner, rather than for every pixel.
attribute vec2 a_Position;
attribute vec2 a_TexCoord;
varying vec2 v_TexCoord;

uniform vec2 u_Resolution; // width and height in pixels
uniform vec3 u_settings;   // x: power, y: offset in texels, z: angle of the light in degrees

// EFFECT_START
varying vec2 v_EmbossStep;

void EffectCorner()
{
    float angle = radians(u_settings.z);
    v_EmbossStep = vec2(cos(angle), sin(angle)) * u_settings.y / u_Resolution;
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
uniform vec3 u_settings; // x: power
varying vec2 v_TexCoord;

vec3 Source(vec2 at) { return texture2D(Diffuse, at).rgb; }

// EFFECT_START
varying vec2 v_EmbossStep;

const vec3 LUMA = vec3(0.299, 0.587, 0.114);

vec3 Effect(vec3 color, vec2 at)
{
    // Positive on the sides of shapes that face the light, negative on those turned away.
    float relief = dot(Source(at - v_EmbossStep) - Source(at + v_EmbossStep), LUMA);
    return clamp(color + u_settings.x * relief, 0.0, 1.0);
}
// EFFECT_END

void main() { gl_FragColor = vec4(Effect(Source(v_TexCoord), v_TexCoord), 1.0); }
FRAGMENT_END

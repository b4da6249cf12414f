// Vignette: darkens the image toward its corners.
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

uniform sampler2D Diffuse;
uniform vec2 u_settings; // x: power, y: aspect (scales the horizontal distance from the centre)
varying vec2 v_TexCoord;

// EFFECT_START
vec3 Effect(vec3 color, vec2 at)
{
    vec2 fromCentre = at - 0.5;
    fromCentre.x *= u_settings.y;
    // Squared distance, 1 at the corners of a square image: power 1 turns those corners black.
    float distance2 = 2.0 * dot(fromCentre, fromCentre);
    return color * clamp(1.0 - u_settings.x * distance2, 0.0, 1.0);
}
// EFFECT_END

void main() { gl_FragColor = vec4(Effect(texture2D(Diffuse, v_TexCoord).rgb, v_TexCoord), 1.0); }
FRAGMENT_END

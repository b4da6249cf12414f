// Colour correction: hue rotation, saturation, contrast, brightness and gamma, in this order.
// The neutral settings (0, 1, 1, 1 and hue 0) leave the image unchanged.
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
uniform vec4 u_settings;  // brightness (added), saturation, contrast (around mid grey), gamma
uniform float u_settings1; // hue rotation in turns: 0 none, 1 a full turn
varying vec2 v_TexCoord;

const vec3 LUMA = vec3(0.299, 0.587, 0.114);
const float TWO_PI = 6.2831853;

// Rotates the colour about the grey axis (Rodrigues' formula), which keeps greys grey.
vec3 RotateHue(vec3 color, float angle)
{
    vec3 axis = vec3(0.57735027);
    float c = cos(angle);
    return color * c + cross(axis, color) * sin(angle) + axis * dot(axis, color) * (1.0 - c);
}

void main()
{
    vec3 color = texture2D(Diffuse, v_TexCoord).rgb;
    color = RotateHue(color, u_settings1 * TWO_PI);
    color = mix(vec3(dot(color, LUMA)), color, u_settings.y);
    color = (color - 0.5) * u_settings.z + 0.5;
    color += u_settings.x;
    // pow needs a non-negative base, and the menu lets gamma reach 0 and below.
    color = pow(clamp(color, 0.0, 1.0), vec3(1.0 / max(u_settings.w, 0.01)));
    gl_FragColor = vec4(color, 1.0);
}
FRAGMENT_END

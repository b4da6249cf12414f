// Emboss: relief lighting from the luma difference of two samples on either side of each pixel,
// added to the image. Flat areas have no difference and stay as they are.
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
uniform vec2 u_Resolution; // width and height in pixels
uniform vec3 u_settings;   // x: power, y: offset in texels, z: angle of the light in degrees
varying vec2 v_TexCoord;

const vec3 LUMA = vec3(0.299, 0.587, 0.114);

void main()
{
    float angle = radians(u_settings.z);
    vec2 offset = vec2(cos(angle), sin(angle)) * u_settings.y / u_Resolution;
    vec3 color = texture2D(Diffuse, v_TexCoord).rgb;
    // Positive on the sides of shapes that face the light, negative on those turned away.
    vec3 behind = texture2D(Diffuse, v_TexCoord - offset).rgb;
    vec3 ahead = texture2D(Diffuse, v_TexCoord + offset).rgb;
    float relief = dot(behind - ahead, LUMA);
    gl_FragColor = vec4(clamp(color + u_settings.x * relief, 0.0, 1.0), 1.0);
}
FRAGMENT_END

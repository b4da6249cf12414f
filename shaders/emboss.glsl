// Emboss: relief lighting from the luma difference of two samples on either side of each pixel,
// added to the image. Flat areas have no difference and stay as they are.
VERTEX_START
// Full-screen quad. The two sample points depend on the settings alone, so they are worked out
// here, once per corner, rather than for every pixel.
attribute vec2 a_Position;
attribute vec2 a_TexCoord;
varying vec2 v_TexCoord;
varying vec2 v_Behind;
varying vec2 v_Ahead;

uniform vec2 u_Resolution; // width and height in pixels
uniform vec3 u_settings;   // x: power, y: offset in texels, z: angle of the light in degrees

void main()
{
    float angle = radians(u_settings.z);
    vec2 offset = vec2(cos(angle), sin(angle)) * u_settings.y / u_Resolution;
    v_TexCoord = a_TexCoord;
    v_Behind = a_TexCoord - offset;
    v_Ahead = a_TexCoord + offset;
    gl_Position = vec4(a_Position, 0.0, 1.0);
}
VERTEX_END
FRAGMENT_START
precision highp float;

uniform sampler2D Diffuse;
uniform vec3 u_settings; // x: power
varying vec2 v_TexCoord;
varying vec2 v_Behind;
varying vec2 v_Ahead;

const vec3 LUMA = vec3(0.299, 0.587, 0.114);

void main()
{
    vec3 color = texture2D(Diffuse, v_TexCoord).rgb;
    // Positive on the sides of shapes that face the light, negative on those turned away.
    float relief = dot(texture2D(Diffuse, v_Behind).rgb - texture2D(Diffuse, v_Ahead).rgb, LUMA);
    gl_FragColor = vec4(clamp(color + u_settings.x * relief, 0.0, 1.0), 1.0);
}
FRAGMENT_END

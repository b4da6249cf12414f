// Bloom, second step: one direction of a separable Gaussian blur of the bright layer. The pass
// draws it horizontally, then vertically, as many times as it is set to.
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
uniform vec3 u_Blur; // xy: one texel along the blur direction, z: radius (spacing of the taps in texels)
varying vec2 v_TexCoord;

const int TAPS = 4;       // on each side of the centre
const float SIGMA = 2.0;  // in taps: the outermost tap sits at two standard deviations

void main()
{
    vec2 tapStep = u_Blur.xy * u_Blur.z;
    vec3 sum = texture2D(Diffuse, v_TexCoord).rgb;
    float total = 1.0;
    for (int i = 1; i <= TAPS; i++) {
        float x = float(i);
        float weight = exp(-0.5 * x * x / (SIGMA * SIGMA));
        sum += weight * (texture2D(Diffuse, v_TexCoord + x * tapStep).rgb
            + texture2D(Diffuse, v_TexCoord - x * tapStep).rgb);
        total += 2.0 * weight;
    }
    gl_FragColor = vec4(sum / total, 1.0);
}
FRAGMENT_END

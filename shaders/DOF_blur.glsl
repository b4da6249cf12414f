// Depth of field, first step: one direction of a separable Gaussian blur of the frame. The pass
// draws it horizontally, then vertically, as many times as it is set to. The blur's width is a
// share of the screen height, so the defocus looks alike at every screen size; every texel within
// reach is read (taps further apart than a texel of the nearest-filtered copy would leave gaps).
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
uniform vec2 u_Blur; // one texel along the blur direction
varying vec2 v_TexCoord;

// Standard deviation of one pass, in screen heights (DOF.glsl models the blurred copy with it).
const float SIGMA = 1.0 / 100.0;
// The kernel ends at 2.5 standard deviations, shifted down to reach 0 there.
const float REACH = 2.5;
const float WEIGHT_AT_REACH = 0.0439369; // exp(-REACH * REACH / 2)
// Taps on each side at most: a height of 4096 needs 103.
const int MAX_TAPS = 128;

void main()
{
    // The texture coordinates run from 0 to 1 over the target: its height in pixels.
    float height = gl_FragCoord.y / v_TexCoord.y;
    float sigma = max(SIGMA * height, 0.001);
    float reach = REACH * sigma;
    vec3 sum = (1.0 - WEIGHT_AT_REACH) * texture2D(Diffuse, v_TexCoord).rgb;
    float total = 1.0 - WEIGHT_AT_REACH;
    // exp(-x^2 / (2 sigma^2)) from one texel to the next by two products.
    float gauss = 1.0;
    float ratio = exp(-0.5 / (sigma * sigma));
    float ratioStep = ratio * ratio;
    for (int i = 1; i <= MAX_TAPS; i++) {
        float x = float(i);
        if (x >= reach) break;
        gauss *= ratio;
        ratio *= ratioStep;
        float weight = gauss - WEIGHT_AT_REACH;
        vec2 offset = x * u_Blur;
        sum += weight * (texture2D(Diffuse, v_TexCoord + offset).rgb
            + texture2D(Diffuse, v_TexCoord - offset).rgb);
        total += 2.0 * weight;
    }
    gl_FragColor = vec4(sum / total, 1.0);
}
FRAGMENT_END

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
const float SIGMA = 1.15 / 100.0;
// The kernel ends at 2.5 standard deviations, shifted down to reach 0 there.
const float REACH = 2.5;
const float WEIGHT_AT_REACH = 0.0439369; // exp(-REACH * REACH / 2)
// The rounds stop where the weight is within a hundredth of a texel of 0: there it is too small
// to see, and a reach that comes out a hair above a whole number of texels costs no round of
// zero weights.
const float REACH_MARGIN = 0.01;
// Taps on each side at most: a height of 4096 needs 120 (whole rounds).
const int MAX_TAPS = 128;

// The next tap on either side: both positions step a texel outward and the Gaussian a texel on
// (exp(-x^2 / (2 sigma^2)) by two products); the pair's sum, weighted, its weight added to total.
vec3 NextPair(inout vec2 ahead, inout vec2 behind, inout float gauss, inout float ratio,
    float ratioStep, inout float total)
{
    ahead += u_Blur;
    behind -= u_Blur;
    gauss *= ratio;
    ratio *= ratioStep;
    float weight = max(gauss - WEIGHT_AT_REACH, 0.0);
    total += 2.0 * weight;
    return weight * (texture2D(Diffuse, ahead).rgb + texture2D(Diffuse, behind).rgb);
}

void main()
{
    // The texture coordinates run from 0 to 1 over the target: its height in pixels.
    float height = gl_FragCoord.y / v_TexCoord.y;
    float sigma = max(SIGMA * height, 0.001);
    float reach = REACH * sigma;
    vec3 sum = (1.0 - WEIGHT_AT_REACH) * texture2D(Diffuse, v_TexCoord).rgb;
    float total = 1.0 - WEIGHT_AT_REACH;
    float gauss = 1.0;
    float ratio = exp(-0.5 / (sigma * sigma));
    float ratioStep = ratio * ratio;
    // Four taps a side per round, past the reach with a weight of 0. The test ends the round
    // rather than starting it: llvmpipe runs a loop that leaves at its top markedly slower.
    vec2 ahead = v_TexCoord, behind = v_TexCoord;
    for (int i = 1; i <= MAX_TAPS; i += 4) {
        sum += NextPair(ahead, behind, gauss, ratio, ratioStep, total);
        sum += NextPair(ahead, behind, gauss, ratio, ratioStep, total);
        sum += NextPair(ahead, behind, gauss, ratio, ratioStep, total);
        sum += NextPair(ahead, behind, gauss, ratio, ratioStep, total);
        if (float(i + 4) >= reach - REACH_MARGIN) break;
    }
    gl_FragColor = vec4(sum / total, 1.0);
}
FRAGMENT_END

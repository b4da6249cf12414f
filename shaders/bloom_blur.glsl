// Bloom, second step: one direction of a separable Gaussian blur of the bright layer. The pass
// draws it horizontally, then vertically, as many times as it is set to. The blur's width is a
// share of the screen height times the radius, so a setting looks alike at every screen size;
// every texel within reach is read (the frame copies are nearest-filtered, so taps further apart
// than a texel would leave gaps: a lattice of copies of each light), and the cost grows with it.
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
uniform vec3 u_Blur; // xy: one texel along the blur direction, z: radius
varying vec2 v_TexCoord;

// Standard deviation of one pass for a radius of 1, in screen heights.
const float SIGMA_PER_RADIUS = 1.0 / 200.0;
// The kernel ends at 2.5 standard deviations, shifted down to reach 0 there, so that the image
// changes smoothly with the radius.
const float REACH = 2.5;
const float WEIGHT_AT_REACH = 0.0439369; // exp(-REACH * REACH / 2)
// Taps on each side at most: radius 20 at a height of 4096 needs 759.
const int MAX_TAPS = 1024;

void main()
{
    // The texture coordinates run from 0 to 1 over the target: its height in pixels.
    float height = gl_FragCoord.y / v_TexCoord.y;
    float sigma = max(u_Blur.z * SIGMA_PER_RADIUS * height, 0.001);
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
        vec2 offset = x * u_Blur.xy;
        sum += weight * (texture2D(Diffuse, v_TexCoord + offset).rgb
            + texture2D(Diffuse, v_TexCoord - offset).rgb);
        total += 2.0 * weight;
    }
    gl_FragColor = vec4(sum / total, 1.0);
}
FRAGMENT_END

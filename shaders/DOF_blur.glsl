// Depth of field, first step: one direction of a separable Gaussian blur of the frame. The pass
// draws it horizontally, then vertically, as many times as it is set to. The blur's width is a
// share of the screen height, so the defocus looks alike at every screen size; every texel within
// reach is read (taps further apart than a texel of the nearest-filtered copy would leave gaps).
// Where the draw is given the scene's depth (the fast path, which blurs a copy halved twice), the
// blur keeps what lies in focus in front of a pixel out of it: an in-focus object before a blurred
// background leaves no halo of its colour there, while a blurred object still spreads over what
// lies behind it.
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
uniform sampler2D DepthTexture; // window depth of the scene, at the screen's size
uniform vec2 u_Blur;            // one texel along the blur direction
// x: focus distance, y: near, z: far, as DOF.glsl has them; w: 1 where the depth texture is bound
// and this target is a quarter of the screen each way, 0 (never set) on the path as designed.
uniform vec4 u_settings;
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

// A depth's defocus as DOF.glsl has it: 0 at the focus, 1 from the end of the range on.
float Defocus(float depth)
{
    float fromFocus = depth - u_settings.x;
    float range = fromFocus < 0.0 ? u_settings.y : u_settings.z;
    return clamp(abs(fromFocus) / max(range, 0.0001), 0.0, 1.0);
}

// The nearest and the farthest depth of the four corner pixels of the screen's 4 x 4 pixels that
// a texel of the quarter-size copy averages; corner is a pixel and a half in texture units.
vec2 BlockDepths(vec2 at, vec2 corner)
{
    float a = texture2D(DepthTexture, at - corner).r;
    float b = texture2D(DepthTexture, at + corner).r;
    float c = texture2D(DepthTexture, at + vec2(corner.x, -corner.y)).r;
    float d = texture2D(DepthTexture, at + vec2(-corner.x, corner.y)).r;
    return vec2(min(min(a, b), min(c, d)), max(max(a, b), max(c, d)));
}

// Adds the texel at `at` with its Gaussian weight: whole, unless something of it lies in front of
// the pixel's farthest depth, and then as much as that is defocused (a sharp object before the
// pixel stays out, a blurred one spreads over it).
void AddTap(inout vec4 sum, vec2 at, float weight, vec2 corner, float farthest)
{
    float nearest = BlockDepths(at, corner).x;
    float share = nearest < farthest - 0.001 ? Defocus(nearest) : 1.0;
    sum += weight * share * vec4(texture2D(Diffuse, at).rgb, 1.0);
}

void main()
{
    // The texture coordinates run from 0 to 1 over the target: its size in pixels.
    vec2 size = gl_FragCoord.xy / v_TexCoord;
    float sigma = max(SIGMA * size.y, 0.001);
    float reach = REACH * sigma;
    float gauss = 1.0;
    float ratio = exp(-0.5 / (sigma * sigma));
    float ratioStep = ratio * ratio;
    vec2 ahead = v_TexCoord, behind = v_TexCoord;
    if (u_settings.w < 0.5) {
        vec3 sum = (1.0 - WEIGHT_AT_REACH) * texture2D(Diffuse, v_TexCoord).rgb;
        float total = 1.0 - WEIGHT_AT_REACH;
        // Four taps a side per round, past the reach with a weight of 0. The test ends the round
        // rather than starting it: llvmpipe runs a loop that leaves at its top markedly slower.
        for (int i = 1; i <= MAX_TAPS; i += 4) {
            sum += NextPair(ahead, behind, gauss, ratio, ratioStep, total);
            sum += NextPair(ahead, behind, gauss, ratio, ratioStep, total);
            sum += NextPair(ahead, behind, gauss, ratio, ratioStep, total);
            sum += NextPair(ahead, behind, gauss, ratio, ratioStep, total);
            if (float(i + 4) >= reach - REACH_MARGIN) break;
        }
        gl_FragColor = vec4(sum / total, 1.0);
        return;
    }
    vec2 corner = 0.375 / size;
    float farthest = BlockDepths(v_TexCoord, corner).y;
    vec4 sum = vec4(0.0);
    AddTap(sum, v_TexCoord, 1.0 - WEIGHT_AT_REACH, corner, farthest);
    for (int i = 1; i <= MAX_TAPS; i++) {
        ahead += u_Blur;
        behind -= u_Blur;
        gauss *= ratio;
        ratio *= ratioStep;
        float weight = max(gauss - WEIGHT_AT_REACH, 0.0);
        AddTap(sum, ahead, weight, corner, farthest);
        AddTap(sum, behind, weight, corner, farthest);
        if (float(i + 1) >= reach - REACH_MARGIN) break;
    }
    // Every tap kept out (inside a sharp object, which shows its sharp copy): its own colour.
    gl_FragColor = vec4(sum.a > 0.0 ? sum.rgb / sum.a : texture2D(Diffuse, v_TexCoord).rgb, 1.0);
}
FRAGMENT_END

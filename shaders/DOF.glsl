// Depth of field: each pixel defocused by how far its depth lies from the focus distance. All
// three settings are in the units of the depth texture, the non-linear window depth (0 at the
// near plane, 1 at the far plane) as the scene wrote it: a pixel at the focus depth stays sharp;
// in front of it the blur grows to full over a depth distance of near, behind it over a depth
// distance of far, and from there on it is the blurred copy. On the way the blur's width grows
// with the distance (smoothly: the focus keeps a little depth of its own, the end joins the
// blurred copy without a kink). The shader blends through three levels, sharp, lightly blurred
// (made here from the sharp copy) and the blurred copy, with weights that give an edge the slope
// of a true blur of that width, so that no sharp copy shows through the blur. At an outline
// between depths it reads the depths around the pixel: what a sharp thing in front spread into
// the blurred copy (made without the depth) is taken out of it, and a blurred thing in front is
// laid over what lies behind it.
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

uniform sampler2D Diffuse;      // the sharp frame
uniform sampler2D BlurTexture;  // the blurred frame
uniform sampler2D DepthTexture; // window depth of the scene
uniform vec3 u_settings;        // x: focus distance, y: near, z: far
varying vec2 v_TexCoord;

vec3 Source(vec2 at) { return texture2D(Diffuse, at).rgb; }

// EFFECT_START
// The blurred copy's standard deviation, in screen heights: two blur pairs (the default) of
// DOF_blur.glsl's, whose cut Gaussian of 1.15 hundredths of the height has 0.8 times its
// variance.
const float SIGMA_BLURRED = 1.4546478 / 100.0;
// The light level: a 3 x 3 binomial filter, standard deviation sqrt(1/2) texel.
const float SIGMA_LIGHT = 0.70710678;
const float TWO_PI = 6.2831853;

// The largest one-pixel step of a hard edge blurred with a standard deviation of sigma pixels,
// as a share of the edge's contrast: 1 when sharp, 1 / (sigma sqrt(2 pi)) when wide.
float EdgeStep(float sigma)
{
    return inversesqrt(1.0 + TWO_PI * sigma * sigma);
}

// The share of the full blur's width at a defocus: flat at the focus, which keeps as little a
// blur there as a smoothstep of the blur before it was widened by 1.15 (2.61 d^2), flat where it
// joins the blurred copy, and 0.92 of it at 70 % of the range, so a far edge that is not fully
// blurred shows no sharper a step than the blurred copy's, on a small screen too. The polynomial
// passes 1 by at most 0.002 just before the end: there it is the full width.
float Widening(float d)
{
    return min(d * d * (2.61 + d * (3.743 + d * (-10.316 + d * 4.963))), 1.0);
}

// A depth's defocus: 0 at the focus, 1 from the end of the range on (a range of 0 blurs
// everything on that side at once).
float Defocus(float fromFocus)
{
    float range = fromFocus < 0.0 ? u_settings.y : u_settings.z;
    return clamp(abs(fromFocus) / max(range, 0.0001), 0.0, 1.0);
}

// What lies in front around the pixel at `here`, at the depth `own`, seen through the blurred copy's Gaussian
// (standard deviation `sigma`, in texture units each way) at 16 points on two rings
// (at 0.8 and 1.7 standard deviations, for the Gaussian's shares 0.5 and 0.48 of the disc out to
// 1.18 and 2.8): x, the share of the sharp things in front (whose colour the blurred copy spread
// over the pixel), y, the share of the blurred near field (which should spread over it); and the
// mean colour of each.
struct InFront {
    vec2 shares;
    vec3 front;
    vec3 near;
};

InFront LookInFront(vec2 here, float own, vec2 sigma)
{
    InFront seen = InFront(vec2(0.0), vec3(0.0), vec3(0.0));
    vec2 perDepth = 1.0 / max(u_settings.yz, 0.0001); // in front, behind
    // An eighth of a turn, and the start of the second ring a sixteenth on.
    const mat2 EIGHTH = mat2(0.70710678, 0.70710678, -0.70710678, 0.70710678);
    const mat2 SIXTEENTH = mat2(0.92387953, 0.38268343, -0.38268343, 0.92387953);
    vec2 start = vec2(1.0, 0.0);
    for (int ring = 0; ring < 2; ring++) {
        vec2 reach = (ring == 0 ? 0.8 : 1.7) * sigma;
        float weight = (ring == 0 ? 0.5 : 0.48) / 8.0;
        vec2 direction = start;
        for (int i = 0; i < 8; i++) {
            vec2 at = here + reach * direction;
            direction = EIGHTH * direction;
            float depth = texture2D(DepthTexture, at).r;
            float fromFocus = depth - u_settings.x;
            bool nearer = fromFocus < 0.0;
            float defocus = min(abs(fromFocus) * (nearer ? perDepth.x : perDepth.y), 1.0);
            // Sharp: defocused by less than half; blurred near field: in front of the focus and
            // more than a quarter defocused (a surface's own slope of depth is neither).
            float blurredNear = nearer ? max(4.0 / 3.0 * defocus - 1.0 / 3.0, 0.0) : 0.0;
            vec2 share = (depth < own - 0.001 ? weight : 0.0)
                * vec2(max(1.0 - 2.0 * defocus, 0.0), blurredNear);
            seen.shares += share;
            vec3 colour = Source(at);
            seen.front += share.x * colour;
            seen.near += share.y * colour;
        }
        start = SIXTEENTH * start;
    }
    seen.front /= max(seen.shares.x, 0.0001);
    seen.near /= max(seen.shares.y, 0.0001);
    return seen;
}

vec3 Fetch(vec2 here, vec2 texel, float x, float y)
{
    return Source(here + texel * vec2(x, y));
}

vec3 Effect(vec3 sharp, vec2 at)
{
    float depth = texture2D(DepthTexture, at).r;
    float fromFocus = depth - u_settings.x;
    float defocus = Defocus(fromFocus);

    // The target's size in pixels: the texture coordinates run from 0 to 1 over it.
    vec2 size = gl_FragCoord.xy / at;
    vec2 texel = 1.0 / size;
    vec3 light = 0.25 * sharp
        + 0.125 * (Fetch(at, texel, -1.0, 0.0) + Fetch(at, texel, 1.0, 0.0) + Fetch(at, texel, 0.0, -1.0)
            + Fetch(at, texel, 0.0, 1.0))
        + 0.0625 * (Fetch(at, texel, -1.0, -1.0) + Fetch(at, texel, 1.0, -1.0) + Fetch(at, texel, -1.0, 1.0)
            + Fetch(at, texel, 1.0, 1.0));
    vec3 blurred = texture2D(BlurTexture, at).rgb;
    float sigmaBlurred = SIGMA_BLURRED * size.y;
    // The blurred copy, made without the depth, holds the colour of sharp things in front spread
    // over the pixel: taken out again by their share and mean colour.
    InFront seen = LookInFront(at, depth, sigmaBlurred * texel);
    blurred = (blurred - seen.shares.x * seen.front) / max(1.0 - seen.shares.x, 0.2);

    float wanted = EdgeStep(Widening(defocus) * sigmaBlurred);
    float atLight = EdgeStep(SIGMA_LIGHT);
    float atBlurred = min(EdgeStep(sigmaBlurred), atLight - 0.0001);
    vec3 color;
    if (defocus >= 1.0) {
        color = blurred;
    } else if (wanted >= atLight) {
        color = mix(sharp, light, (1.0 - wanted) / (1.0 - atLight));
    } else {
        color = mix(light, blurred, min((atLight - wanted) / (atLight - atBlurred), 1.0));
    }
    // The near field's mean colour in front of the pixel is laid over it by its share: the less
    // the pixel is blurred itself, the more (a blurred copy has the spread in it already).
    return mix(color, seen.near, seen.shares.y * (1.0 - defocus));
}
// EFFECT_END

void main() { gl_FragColor = vec4(Effect(Source(v_TexCoord), v_TexCoord), 1.0); }
FRAGMENT_END

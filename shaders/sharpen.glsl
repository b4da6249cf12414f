// Sharpen: contrast-adaptive sharpening. Each pixel is pushed away from its four neighbours, the
// less the more contrast the neighbourhood already has, so that soft detail gains and strong edges
// do not ring; the result's brightness stays within the neighbourhood's range or a little beyond
// it. A flat area stays exactly as it is.
VERTEX_START
// Full-screen quad. The step to the neighbours and the strength's weight depend on the screen and
// the setting alone, so they are worked out here, once per corner.
attribute vec2 a_Position;
attribute vec2 a_TexCoord;
varying vec2 v_TexCoord;

uniform vec2 u_Resolution; // width and height in pixels
uniform float u_settings;  // strength, 0 to 1

// EFFECT_START
varying vec2 v_SharpenTexel;
varying float v_SharpenGain;

void EffectCorner()
{
    v_SharpenTexel = 1.0 / u_Resolution;
    // The neighbours' weight where the contrast is least: none at strength 0, a fifth at 1 (the
    // most that keeps the sum of the weights well above 0), as the gain of the pixel's difference
    // from its neighbours once the weights are brought back to a sum of 1.
    float weight = 0.2 * sqrt(clamp(u_settings, 0.0, 1.0));
    v_SharpenGain = weight / (1.0 - 4.0 * weight);
}
// EFFECT_END

void main()
{
    EffectCorner();
    v_TexCoord = a_TexCoord;
    gl_Position = vec4(a_Position, 0.0, 1.0);
}
VERTEX_END
FRAGMENT_START
precision highp float;

uniform sampler2D Diffuse;
varying vec2 v_TexCoord;

vec3 Source(vec2 at) { return texture2D(Diffuse, at).rgb; }

// EFFECT_START
varying vec2 v_SharpenTexel;
varying float v_SharpenGain;

const vec3 SHARPEN_LUMA = vec3(0.299, 0.587, 0.114);

// llvmpipe, which the desktop world draws with, spends more on a min or max of two per-pixel
// values than on a fetch, and about as much on a division or a square root: the bounds below come
// from sums of absolute differences, and the one ratio from an inverse square root.
vec3 Effect(vec3 color, vec2 at)
{
    vec3 up = Source(at + vec2(0.0, v_SharpenTexel.y));
    vec3 down = Source(at - vec2(0.0, v_SharpenTexel.y));
    vec3 left = Source(at - vec2(v_SharpenTexel.x, 0.0));
    vec3 right = Source(at + vec2(v_SharpenTexel.x, 0.0));
    vec3 detail = 4.0 * color - (up + down + left + right);
    // The contrast and the bounds are measured on the brightness, and every channel's change is
    // scaled alike, so that the colour of the change stays that of the detail.
    float centre = dot(color, SHARPEN_LUMA);
    float detailLuma = dot(detail, SHARPEN_LUMA);
    float spread = abs(dot(up, SHARPEN_LUMA) - centre) + abs(dot(down, SHARPEN_LUMA) - centre) +
        abs(dot(left, SHARPEN_LUMA) - centre) + abs(dot(right, SHARPEN_LUMA) - centre);
    // How far the neighbours reach above and below the centre, added up: at least the distance to
    // the brightest and to the darkest of them.
    float rise = 0.5 * (spread - detailLuma);
    float fall = 0.5 * (spread + detailLuma);
    float room = clamp(1.0 - 2.0 * spread, 0.0, 1.0);
    float change = v_SharpenGain * room * detailLuma;
    // Never more than a tenth of the spread, nor 1.5 levels, beyond the neighbours' reach.
    float margin = min(0.1 * spread, 1.5 / 255.0);
    float below = -fall - margin;
    float above = rise + margin;
    float bounded = 0.5 * (below + above + abs(change - below) - abs(change - above));
    // The bounded change has the sign of the detail's brightness: the ratio of the two is the
    // bounded one's size over the detail's.
    return color + detail * (abs(bounded) * inversesqrt(detailLuma * detailLuma + 1e-12));
}
// EFFECT_END

void main() { gl_FragColor = vec4(Effect(Source(v_TexCoord), v_TexCoord), 1.0); }
FRAGMENT_END

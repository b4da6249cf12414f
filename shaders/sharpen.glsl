// Sharpen: contrast-adaptive sharpening. Each pixel is pushed away from its four neighbours, the
// less the more contrast the neighbourhood already has, so that soft detail gains and strong edges
// do not ring; the result stays within the neighbourhood's range or a little beyond it. A flat
// area stays exactly as it is.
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
varying float v_SharpenWeight;

void EffectCorner()
{
    v_SharpenTexel = 1.0 / u_Resolution;
    // The neighbours' weight where the contrast is least: none at strength 0, a fifth at 1 (the
    // most that keeps the sum of the weights well above 0).
    v_SharpenWeight = 0.2 * sqrt(clamp(u_settings, 0.0, 1.0));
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
varying float v_SharpenWeight;

vec3 Effect(vec3 color, vec2 at)
{
    vec3 up = Source(at + vec2(0.0, v_SharpenTexel.y));
    vec3 down = Source(at - vec2(0.0, v_SharpenTexel.y));
    vec3 left = Source(at - vec2(v_SharpenTexel.x, 0.0));
    vec3 right = Source(at + vec2(v_SharpenTexel.x, 0.0));
    vec3 low = min(color, min(min(up, down), min(left, right)));
    vec3 high = max(color, max(max(up, down), max(left, right)));
    // The room the neighbourhood leaves below black and above white against its brightest value,
    // on green, which carries most of the brightness: near 1 where the contrast is low, 0 across
    // an edge from black to white.
    float room = sqrt(clamp(min(low.g, 1.0 - high.g) / max(high.g, 1.0 / 255.0), 0.0, 1.0));
    float weight = -v_SharpenWeight * room;
    vec3 sharp = (color + weight * (up + down + left + right)) * (1.0 / (1.0 + 4.0 * weight));
    // Half the neighbourhood's range beyond it at most, and never more than 6 levels.
    vec3 margin = min(0.5 * (high - low), 6.0 / 255.0);
    return clamp(sharp, low - margin, high + margin);
}
// EFFECT_END

void main() { gl_FragColor = vec4(Effect(Source(v_TexCoord), v_TexCoord), 1.0); }
FRAGMENT_END

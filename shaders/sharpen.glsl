// Sharpen: contrast-adaptive sharpening. Each pixel is pushed away from the mean of its four
// neighbours, the less the more contrast the neighbourhood already has, so that soft detail gains
// and strong edges do not ring. A flat area stays exactly as it is.
VERTEX_START
// Full-screen quad. The step to the neighbours depends on the screen alone, so it is worked out
// here, once per corner.
attribute vec2 a_Position;
attribute vec2 a_TexCoord;
varying vec2 v_TexCoord;

uniform vec2 u_Resolution; // width and height in pixels

// EFFECT_START
varying vec2 v_SharpenTexel;

void EffectCorner() { v_SharpenTexel = 1.0 / u_Resolution; }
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
uniform float u_settings; // strength, 0 to 1
varying vec2 v_TexCoord;

vec3 Source(vec2 at) { return texture2D(Diffuse, at).rgb; }

// EFFECT_START
varying vec2 v_SharpenTexel;

vec3 Effect(vec3 color, vec2 at)
{
    vec3 up = Source(at + vec2(0.0, v_SharpenTexel.y));
    vec3 down = Source(at - vec2(0.0, v_SharpenTexel.y));
    vec3 left = Source(at - vec2(v_SharpenTexel.x, 0.0));
    vec3 right = Source(at + vec2(v_SharpenTexel.x, 0.0));
    vec3 low = min(color, min(min(up, down), min(left, right)));
    vec3 high = max(color, max(max(up, down), max(left, right)));
    // The room the neighbourhood leaves below black and above white, against its brightest
    // value: near 1 where the contrast is low, 0 across an edge from black to white.
    vec3 room = sqrt(clamp(min(low, 1.0 - high) / max(high, 1.0 / 255.0), 0.0, 1.0));
    // The neighbours' weight, negative: none at strength 0, 0.3 at full strength.
    vec3 weight = -0.3 * clamp(u_settings, 0.0, 1.0) * room;
    return clamp((color + weight * (up + down + left + right)) / (1.0 + 4.0 * weight), 0.0, 1.0);
}
// EFFECT_END

void main() { gl_FragColor = vec4(Effect(Source(v_TexCoord), v_TexCoord), 1.0); }
FRAGMENT_END

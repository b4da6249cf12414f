// Bloom, first step: keeps only the bright parts of the frame, as the layer that is then blurred.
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
uniform vec2 u_settings; // x: darkness (luma threshold), y: chroma (saturation of the kept colour)
varying vec2 v_TexCoord;

const vec3 LUMA = vec3(0.299, 0.587, 0.114);

vec3 Darkened(vec3 color)
{
    float luma = dot(color, LUMA);
    // 0 at the threshold, rising to 1 at white, so the layer fades in instead of cutting hard.
    float keep = clamp((luma - u_settings.x) / max(1.0 - u_settings.x, 0.001), 0.0, 1.0);
    vec3 kept = color * keep;
    kept = mix(vec3(dot(kept, LUMA)), kept, u_settings.y);
    return clamp(kept, 0.0, 1.0);
}

#ifdef HALVING
// Drawn into a target of half the frame's size, rounded up: each pixel is the average of the
// darkened frame texels under it, the 2 x 2 from twice its place on. Past the last texel of a side
// of odd length the clamped read is that texel again, so the last pixel averages its own texels
// only. Darkened before they are averaged, a light of a pixel keeps its glow.
uniform vec2 u_Resolution; // the frame's width and height in texels

vec3 DarkenedTexel(vec2 texel) { return Darkened(texture2D(Diffuse, (texel + 0.5) / u_Resolution).rgb); }

void main()
{
    vec2 first = floor(gl_FragCoord.xy) * 2.0;
    vec3 sum = DarkenedTexel(first) + DarkenedTexel(first + vec2(1.0, 0.0)) +
        DarkenedTexel(first + vec2(0.0, 1.0)) + DarkenedTexel(first + vec2(1.0, 1.0));
    gl_FragColor = vec4(sum * 0.25, 1.0);
}
#else
void main() { gl_FragColor = vec4(Darkened(texture2D(Diffuse, v_TexCoord).rgb), 1.0); }
#endif
FRAGMENT_END

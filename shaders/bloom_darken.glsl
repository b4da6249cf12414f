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

void main()
{
    vec3 color = texture2D(Diffuse, v_TexCoord).rgb;
    float luma = dot(color, LUMA);
    // 0 at the threshold, rising to 1 at white, so the layer fades in instead of cutting hard.
    float keep = clamp((luma - u_settings.x) / max(1.0 - u_settings.x, 0.001), 0.0, 1.0);
    vec3 kept = color * keep;
    kept = mix(vec3(dot(kept, LUMA)), kept, u_settings.y);
    gl_FragColor = vec4(clamp(kept, 0.0, 1.0), 1.0);
}
FRAGMENT_END

// FXAA: finds luma edges from the four diagonal neighbours and blurs along them, so that
// staircase edges are smoothed while flat areas and fine detail across the edge stay.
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
uniform vec3 u_texelDelta; // xy: size of one texel; z is not used
uniform vec3 u_settings;   // x: max span in texels, y: 1 / mul reduce, z: 1 / min reduce
varying vec2 v_TexCoord;

const vec3 LUMA = vec3(0.299, 0.587, 0.114);

vec3 Fetch(vec2 offset)
{
    return texture2D(Diffuse, v_TexCoord + offset).rgb;
}

void main()
{
    vec2 texel = u_texelDelta.xy;
    vec3 centre = Fetch(vec2(0.0));
    float lumaM = dot(centre, LUMA);
    // Diagonal neighbours; texture y grows upward.
    float lumaTL = dot(Fetch(vec2(-1.0, 1.0) * texel), LUMA);
    float lumaTR = dot(Fetch(vec2(1.0, 1.0) * texel), LUMA);
    float lumaBL = dot(Fetch(vec2(-1.0, -1.0) * texel), LUMA);
    float lumaBR = dot(Fetch(vec2(1.0, -1.0) * texel), LUMA);
    float lumaMin = min(lumaM, min(min(lumaTL, lumaTR), min(lumaBL, lumaBR)));
    float lumaMax = max(lumaM, max(max(lumaTL, lumaTR), max(lumaBL, lumaBR)));

    // (-dL/dy, dL/dx): perpendicular to the luma gradient, so along the edge.
    vec2 dir = vec2((lumaBL + lumaBR) - (lumaTL + lumaTR), (lumaTR + lumaBR) - (lumaTL + lumaBL));

    // Scale so that the smaller component reaches one texel; the reduce terms keep weak
    // gradients in dark or noisy areas from being stretched to the full span.
    float reduce = max((lumaTL + lumaTR + lumaBL + lumaBR) * 0.25 * u_settings.y, u_settings.z);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, -u_settings.x, u_settings.x) * texel;

    // Two samples close to the centre, and those plus two at the ends of the span.
    vec3 inner = 0.5 * (Fetch(dir * (1.0 / 3.0 - 0.5)) + Fetch(dir * (2.0 / 3.0 - 0.5)));
    vec3 outer = 0.5 * inner + 0.25 * (Fetch(dir * -0.5) + Fetch(dir * 0.5));

    // The wide average may run past the edge into other detail; then its luma leaves the
    // neighbourhood's range and the narrow one is taken.
    float lumaOuter = dot(outer, LUMA);
    vec3 color = (lumaOuter < lumaMin || lumaOuter > lumaMax) ? inner : outer;
    gl_FragColor = vec4(color, 1.0);
}
FRAGMENT_END

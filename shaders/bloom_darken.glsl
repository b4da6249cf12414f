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

#ifdef BLOCK
// Drawn into a target of the frame's size divided by BLOCK, rounded up: each pixel is the average
// of the darkened frame texels of its square of BLOCK x BLOCK, of those of it that are on the
// frame where a side's length is no multiple of BLOCK. Darkened before they are averaged, a light
// of a pixel keeps its glow.
uniform vec2 u_Resolution; // the frame's width and height in texels

void main()
{
    vec2 first = floor(gl_FragCoord.xy) * float(BLOCK);
    vec3 sum = vec3(0.0);
    float texels = 0.0;
    for (int row = 0; row < BLOCK; ++row) {
        for (int column = 0; column < BLOCK; ++column) {
            vec2 centre = first + vec2(float(column), float(row)) + 0.5;
            vec2 onFrame = step(centre, u_Resolution);
            float weight = onFrame.x * onFrame.y;
            sum += weight * Darkened(texture2D(Diffuse, centre / u_Resolution).rgb);
            texels += weight;
        }
    }
    gl_FragColor = vec4(sum / texels, 1.0);
}
#else
void main() { gl_FragColor = vec4(Darkened(texture2D(Diffuse, v_TexCoord).rgb), 1.0); }
#endif
FRAGMENT_END

// Motion trails: blends this frame with the finished image of the frame before. As that image
// already holds earlier trails, each frame fades out over the following ones.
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

uniform sampler2D Diffuse;          // this frame
uniform sampler2D PrevFrameTexture; // last frame's finished image
uniform float u_settings;           // intensity: 0 shows this frame only, 1 the previous one only
varying vec2 v_TexCoord;

void main()
{
    vec3 current = texture2D(Diffuse, v_TexCoord).rgb;
    vec3 previous = texture2D(PrevFrameTexture, v_TexCoord).rgb;
    gl_FragColor = vec4(mix(current, previous, u_settings), 1.0);
}
FRAGMENT_END

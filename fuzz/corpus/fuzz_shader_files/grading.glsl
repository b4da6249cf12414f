// Pass-through. Its program is created first and only marks the lower end of the mod's
// range of program names; no pass draws with it.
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
varying vec2 v_TexCoord;

void main()
{
    gl_FragColor = texture2D(Diffuse, v_TexCoord);
}
FRAGMENT_END

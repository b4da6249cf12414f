// Depth of field: mixes the sharp frame with its blurred copy by how far each pixel's depth lies
// from the focus distance. All three settings are in the units of the depth texture, the
// non-linear window depth (0 at the near plane, 1 at the far plane) as the scene wrote it:
// a pixel at the focus depth stays sharp; in front of it the blur grows to full over a depth
// distance of near, behind it over a depth distance of far (smoothstep over that distance).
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

void main()
{
    vec3 sharp = texture2D(Diffuse, v_TexCoord).rgb;
    vec3 blurred = texture2D(BlurTexture, v_TexCoord).rgb;
    float fromFocus = texture2D(DepthTexture, v_TexCoord).r - u_settings.x;
    float range = fromFocus < 0.0 ? u_settings.y : u_settings.z;
    // A range of 0 blurs everything on that side at once.
    float amount = smoothstep(0.0, 1.0, abs(fromFocus) / max(range, 0.0001));
    gl_FragColor = vec4(mix(sharp, blurred, amount), 1.0);
}
FRAGMENT_END

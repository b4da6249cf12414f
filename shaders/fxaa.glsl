// FXAA for the nearest-filtered frame copy: finds a luma edge and its orientation, follows it
// both ways to the ends of its step (in at most max span steps each way, the later ones longer),
// and blends each pixel with its neighbour across the edge by the share of it that the straight
// edge through the step's ends covers. Single-pixel features that no step describes get a
// sub-pixel blend. Every value between texels is interpolated by hand, since the copy returns the
// nearest texel.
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
const int MAX_SPAN = 16; // the menu's bound of the max span
const float SUBPIXEL = 0.75;

float LumaAt(vec2 offset)
{
    return dot(texture2D(Diffuse, v_TexCoord + offset).rgb, LUMA);
}

// The share of a pixel across the edge that the straight edge covers, from one end of its step:
// the edge leaves that end half a texel across and rises linearly to the middle of the step;
// distance is from the pixel's centre to the end, run the step's length, both in texels.
float EndCoverage(float distance, float run)
{
    float middle = 0.5 * run;
    if (distance + 0.5 <= middle) return 0.5 - distance / run;
    // The edge meets the pixel boundary inside this pixel: the triangle left over.
    float rest = max(middle + 0.5 - distance, 0.0);
    return rest * rest / (2.0 * run);
}

// Whether a step ends with this pixel's row turning to the other side's colour (within a quarter
// of the contrast), while the row across keeps its own or turns to this one's (a line steps over).
// Where either turns to a third colour, another edge meets this one: no step ends there.
bool IntoOther(float row, float acrossRow, float lumaM, float lumaO, float tolerance)
{
    return abs(row - lumaO) < 0.5 * tolerance
        && (abs(acrossRow - lumaO) < tolerance || abs(acrossRow - lumaM) < tolerance);
}

void main()
{
    vec2 texel = u_texelDelta.xy;
    vec3 colourM = texture2D(Diffuse, v_TexCoord).rgb;
    float lumaM = dot(colourM, LUMA);
    // Texture y grows upward.
    float lumaN = LumaAt(vec2(0.0, texel.y));
    float lumaS = LumaAt(vec2(0.0, -texel.y));
    float lumaE = LumaAt(vec2(texel.x, 0.0));
    float lumaW = LumaAt(vec2(-texel.x, 0.0));
    float lumaMax = max(lumaM, max(max(lumaN, lumaS), max(lumaE, lumaW)));
    float lumaMin = min(lumaM, min(min(lumaN, lumaS), min(lumaE, lumaW)));
    float range = lumaMax - lumaMin;
    // The reduce settings damp the search: a contrast below the larger of the two is no edge.
    if (range < max(u_settings.z, lumaMax * u_settings.y)) {
        gl_FragColor = vec4(colourM, 1.0);
        return;
    }
    float lumaNE = LumaAt(texel);
    float lumaNW = LumaAt(vec2(-texel.x, texel.y));
    float lumaSE = LumaAt(vec2(texel.x, -texel.y));
    float lumaSW = LumaAt(-texel);

    // An edge along x changes luma across y: second differences across each way.
    float acrossY = 2.0 * abs(lumaN + lumaS - 2.0 * lumaM) + abs(lumaNE + lumaSE - 2.0 * lumaE)
        + abs(lumaNW + lumaSW - 2.0 * lumaW);
    float acrossX = 2.0 * abs(lumaE + lumaW - 2.0 * lumaM) + abs(lumaNE + lumaNW - 2.0 * lumaN)
        + abs(lumaSE + lumaSW - 2.0 * lumaS);
    bool alongX = acrossY >= acrossX;
    float lumaBelow = alongX ? lumaS : lumaW;
    float lumaAbove = alongX ? lumaN : lumaE;
    // The neighbour across the edge is the one on the steeper side.
    bool upward = abs(lumaAbove - lumaM) >= abs(lumaBelow - lumaM);
    float lumaO = upward ? lumaAbove : lumaBelow;
    vec2 across = (alongX ? vec2(0.0, texel.y) : vec2(texel.x, 0.0)) * (upward ? 1.0 : -1.0);
    vec2 along = alongX ? vec2(texel.x, 0.0) : vec2(0.0, texel.y);
    float tolerance = 0.5 * abs(lumaO - lumaM);

    // Follow the pair (this pixel, the one across) both ways while it stays as it is here. The
    // step ends where either changes; the end is one to blend from when this pixel's row turns
    // to the other side's colour there (the edge dips into this row toward that end). The first
    // five steps of the search are a pixel long, the next 2, 4 and then 8 pixels, so that the
    // long steps of nearly flat and nearly upright edges are found too; an end passed by a longer
    // step is taken halfway between the last two places looked at.
    float span = min(u_settings.x, float(MAX_SPAN));
    float toBack = 0.5, toFore = 0.5;
    bool foundBack = false, foundFore = false, intoBack = false, intoFore = false;
    float far = 0.0, stride = 1.0;
    for (int i = 1; i <= MAX_SPAN; i++) {
        if (float(i) > span) break;
        float near = far;
        far += stride;
        stride = i < 5 ? 1.0 : min(2.0 * stride, 8.0);
        float rowBack = LumaAt(-far * along), acrossBack = LumaAt(across - far * along);
        float rowFore = LumaAt(far * along), acrossFore = LumaAt(across + far * along);
        if (!foundBack) {
            toBack = far + 0.5;
            if (abs(rowBack - lumaM) >= tolerance || abs(acrossBack - lumaO) >= tolerance) {
                foundBack = true;
                toBack = 0.5 * (near + far);
                intoBack = IntoOther(rowBack, acrossBack, lumaM, lumaO, tolerance);
            }
        }
        if (!foundFore) {
            toFore = far + 0.5;
            if (abs(rowFore - lumaM) >= tolerance || abs(acrossFore - lumaO) >= tolerance) {
                foundFore = true;
                toFore = 0.5 * (near + far);
                intoFore = IntoOther(rowFore, acrossFore, lumaM, lumaO, tolerance);
            }
        }
    }
    float run = toBack + toFore;
    float coverage = (intoBack ? EndCoverage(toBack, run) : 0.0)
        + (intoFore ? EndCoverage(toFore, run) : 0.0);
    // A ramp through this pixel (the far side falls the same way as the steeper one) is shading,
    // texture or an edge already smooth, not a step: the steeper its far side, the less blend.
    float toOther = lumaO - lumaM;
    float fromFar = lumaM - (upward ? lumaBelow : lumaAbove);
    float ramp = toOther * fromFar > 0.0 ? abs(fromFar) / abs(toOther) : 0.0;
    coverage *= clamp(1.0 - 2.0 * ramp, 0.0, 1.0);

    // A single-pixel feature (brighter or darker than both neighbours across) on a step of one
    // pixel: blend by how far it stands out of its neighbourhood's mean.
    if ((lumaAbove - lumaM) * (lumaBelow - lumaM) > 0.0 && run <= 1.0) {
        float mean = (2.0 * (lumaN + lumaS + lumaE + lumaW) + lumaNE + lumaNW + lumaSE + lumaSW)
            / 12.0;
        float standsOut = smoothstep(0.0, 1.0, clamp(abs(mean - lumaM) / range, 0.0, 1.0));
        coverage = max(coverage, SUBPIXEL * standsOut * standsOut);
    }
    vec3 colourO = texture2D(Diffuse, v_TexCoord + across).rgb;
    gl_FragColor = vec4(mix(colourM, colourO, min(coverage, 1.0)), 1.0);
}
FRAGMENT_END

/*
 * Supplies the GLSL ES source text of the built-in vertex and fragment shaders for sprites,
 * labels, meshes, particles, skybox, terrain and camera clears. The CC_ matrices and CC_Texture0
 * are used but not declared in the strings, so whoever compiles a string must put their
 * declarations in front of it. Most shaders are plain literals, ready before any code runs. The
 * lit mesh shaders are joined at start-up from a shared block of declarations and functions plus a
 * short main(), and are exposed through pointers into the joined strings.
 */
#include "renderer/Shaders.h"

#include <string>

// A vertex and a fragment shader link only if each varying the fragment stage reads is declared by
// the vertex stage with the same name and type. Renaming a varying therefore means changing its
// partners too. Fragment strings that leave floats unqualified also need a default float precision
// set in front, as GLSL ES has none for that stage.
NS_CC_BEGIN

// ---- vertex shaders ----

const char* const ccPositionTextureColor_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// For vertices the renderer has already moved into world space.
const char* const ccPositionTextureColor_noMVP_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    gl_Position = CC_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Links with ccPositionColor_frag through v_fragmentColor. lowp is enough here because it covers
// -2 to 2 and colours stay within 0 to 1.
const char* const ccPositionColor_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;

varying lowp vec4 v_fragmentColor;

void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

// The point's size travels in the x component of the texture coordinate, so each vertex can have
// its own size in pixels. GL reads gl_PointSize only when drawing GL_POINTS.
const char* const ccPositionColorTextureAsPointsize_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

varying lowp vec4 v_fragmentColor;

void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    gl_PointSize = a_texCoord.x;
    v_fragmentColor = a_color;
}
)";

// Passes no colour on, so it can link only with fragment shaders that read v_texCoord alone, such
// as ccPositionTexture_frag and ccPositionTexture_uColor_frag.
const char* const ccPositionTexture_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying mediump vec2 v_texCoord;

void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// One colour and one point size hold for the whole draw. The uniform colour is handed on through
// v_fragmentColor, which lets ccPositionColor_frag serve here unchanged.
const char* const ccPosition_uColor_vert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;

varying lowp vec4 v_fragmentColor;

void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// Multiplies the colour by its alpha before interpolation: (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0,
// 0.5). Blending must then use GL_ONE as the source factor, or alpha is applied twice. The
// attribute is spelled a_texcoord, and attribute lookup is case-sensitive, so binding a_texCoord
// would not reach it.
const char* const ccPositionColorLengthTexture_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;

varying lowp vec4 v_color;
varying mediump vec2 v_texcoord;

void main()
{
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texcoord;
    gl_Position = CC_MVPMatrix * a_position;
}
)";

// Flips v, so 0.25 becomes 0.75, because mesh coordinates and texture rows count from opposite
// ends. The fragment shaders that read TextureCoordOut rely on the flip having been done here.
const char* const cc3D_PositionTexture_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;

void main(void)
{
    gl_Position = CC_MVPMatrix * a_position;
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
}
)";

// Blends up to four joint matrices per vertex, then transforms the position by the blended rows.
// Joint 5 starts at palette entry 15, and the full palette takes 180 vec4 entries. The nested
// tests stop at the first zero weight, so weights must be packed to the front: (0.7, 0, 0.3, 0)
// would lose the 0.3. Nothing is renormalised, so weights have to add up to 1 or the vertex is
// scaled towards the origin.
const char* const cc3D_SkinPositionTexture_vert = R"(
attribute vec3 a_position;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
attribute vec2 a_texCoord;

const int SKINNING_JOINT_COUNT = 60;
// Three rows of a 3x4 joint matrix per joint.
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

varying vec2 TextureCoordOut;

vec4 getPosition()
{
    float blendWeight = a_blendWeight[0];
    int matrixIndex = int(a_blendIndex[0]) * 3;
    vec4 row0 = u_matrixPalette[matrixIndex] * blendWeight;
    vec4 row1 = u_matrixPalette[matrixIndex + 1] * blendWeight;
    vec4 row2 = u_matrixPalette[matrixIndex + 2] * blendWeight;

    blendWeight = a_blendWeight[1];
    if (blendWeight > 0.0) {
        matrixIndex = int(a_blendIndex[1]) * 3;
        row0 += u_matrixPalette[matrixIndex] * blendWeight;
        row1 += u_matrixPalette[matrixIndex + 1] * blendWeight;
        row2 += u_matrixPalette[matrixIndex + 2] * blendWeight;

        blendWeight = a_blendWeight[2];
        if (blendWeight > 0.0) {
            matrixIndex = int(a_blendIndex[2]) * 3;
            row0 += u_matrixPalette[matrixIndex] * blendWeight;
            row1 += u_matrixPalette[matrixIndex + 1] * blendWeight;
            row2 += u_matrixPalette[matrixIndex + 2] * blendWeight;

            blendWeight = a_blendWeight[3];
            if (blendWeight > 0.0) {
                matrixIndex = int(a_blendIndex[3]) * 3;
                row0 += u_matrixPalette[matrixIndex] * blendWeight;
                row1 += u_matrixPalette[matrixIndex + 1] * blendWeight;
                row2 += u_matrixPalette[matrixIndex + 2] * blendWeight;
            }
        }
    }

    vec4 p = vec4(a_position, 1.0);
    return vec4(dot(p, row0), dot(p, row1), dot(p, row2), 1.0);
}

void main()
{
    gl_Position = CC_MVPMatrix * getPosition();
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
}
)";

// Lit meshes. The light counts (MAX_*_LIGHT_NUM) and USE_NORMAL_MAPPING are defined in front of the source.
namespace {
// Shared by the static and the skinned lit vertex shaders. Light vectors are worked out in eye
// space. With normal mapping they are also turned into the tangent frame by three dot products,
// which invert the rotation as long as tangent, binormal and normal are perpendicular unit
// vectors. Vectors to point and spot lights stay unnormalised because the fragment stage needs
// their length for attenuation. The light counts must be defined even when zero, since the #if
// tests read them, and must equal those of the fragment shader or the varying arrays do not match.
const char* const kLitVertexDeclarations = R"(
#if ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))
#define HAS_LIGHTS 1
#endif

#ifdef USE_NORMAL_MAPPING
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
#endif
#endif

attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
#ifdef USE_NORMAL_MAPPING
attribute vec3 a_tangent;
attribute vec3 a_binormal;
#endif

varying vec2 TextureCoordOut;

#ifdef USE_NORMAL_MAPPING
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#endif
#ifndef USE_NORMAL_MAPPING
#ifdef HAS_LIGHTS
varying vec3 v_normal;
#endif
#endif

vec3 toTangentFrame(vec3 v, vec3 t, vec3 b, vec3 n)
{
    return vec3(dot(t, v), dot(b, v), dot(n, v));
}

void passLighting(vec4 ePosition, vec3 normal, vec3 tangent, vec3 binormal)
{
#ifdef USE_NORMAL_MAPPING
#ifdef HAS_LIGHTS
    vec3 eTangent = normalize(CC_NormalMatrix * tangent);
    vec3 eBinormal = normalize(CC_NormalMatrix * binormal);
    vec3 eNormal = normalize(CC_NormalMatrix * normal);
#endif
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
        v_dirLightDirection[i] = toTangentFrame(u_DirLightSourceDirection[i], eTangent, eBinormal, eNormal);
    }
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 toLight = u_PointLightSourcePosition[i].xyz - ePosition.xyz;
        v_vertexToPointLightDirection[i] = toTangentFrame(toLight, eTangent, eBinormal, eNormal);
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 toLight = u_SpotLightSourcePosition[i] - ePosition.xyz;
        v_vertexToSpotLightDirection[i] = toTangentFrame(toLight, eTangent, eBinormal, eNormal);
        v_spotLightDirection[i] = toTangentFrame(u_SpotLightSourceDirection[i], eTangent, eBinormal, eNormal);
    }
#endif
#else
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        v_vertexToPointLightDirection[i] = u_PointLightSourcePosition[i].xyz - ePosition.xyz;
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        v_vertexToSpotLightDirection[i] = u_SpotLightSourcePosition[i] - ePosition.xyz;
    }
#endif
#ifdef HAS_LIGHTS
    v_normal = CC_NormalMatrix * normal;
#endif
#endif
}
)";
}  // namespace

// Joined as std::string because kLitVertexDeclarations is a pointer, which the compiler cannot
// concatenate with a literal. The eye-space position is kept so that lighting and projection share
// one transform. The zero vectors only fill the tangent and binormal parameters, which
// passLighting() ignores without USE_NORMAL_MAPPING.
static const std::string s_positionNormalTextureVert = std::string(kLitVertexDeclarations) + R"(
void main(void)
{
    vec4 ePosition = CC_MVMatrix * a_position;
#ifdef USE_NORMAL_MAPPING
    passLighting(ePosition, a_normal, a_tangent, a_binormal);
#else
    passLighting(ePosition, a_normal, vec3(0.0), vec3(0.0));
#endif
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
    gl_Position = CC_PMatrix * ePosition;
}
)";

// The blended rows are shader globals, so computeSkin() must run before the position or a
// skinVector() call uses them. It resets them first and, like the unlit skinning shader, stops at
// the first zero weight. skinVector() sets w to 0 so that directions take the rotation but not the
// translation: with row0 = (1, 0, 0, 5), a position with x = 2 moves to 7, while a normal with x =
// 2 stays at 2.
static const std::string s_skinPositionNormalTextureVert = std::string(kLitVertexDeclarations) + R"(
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;

const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

vec4 row0;
vec4 row1;
vec4 row2;

void addInfluence(int joint, float weight)
{
    int matrixIndex = joint * 3;
    row0 += u_matrixPalette[matrixIndex] * weight;
    row1 += u_matrixPalette[matrixIndex + 1] * weight;
    row2 += u_matrixPalette[matrixIndex + 2] * weight;
}

void computeSkin()
{
    row0 = vec4(0.0);
    row1 = vec4(0.0);
    row2 = vec4(0.0);
    addInfluence(int(a_blendIndex[0]), a_blendWeight[0]);
    if (a_blendWeight[1] > 0.0) {
        addInfluence(int(a_blendIndex[1]), a_blendWeight[1]);
        if (a_blendWeight[2] > 0.0) {
            addInfluence(int(a_blendIndex[2]), a_blendWeight[2]);
            if (a_blendWeight[3] > 0.0) {
                addInfluence(int(a_blendIndex[3]), a_blendWeight[3]);
            }
        }
    }
}

vec3 skinVector(vec3 v)
{
    vec4 d = vec4(v, 0.0);
    return vec3(dot(d, row0), dot(d, row1), dot(d, row2));
}

void main(void)
{
    computeSkin();
    vec4 p = vec4(a_position.xyz, 1.0);
    vec4 skinnedPosition = vec4(dot(p, row0), dot(p, row1), dot(p, row2), 1.0);
    vec4 ePosition = CC_MVMatrix * skinnedPosition;
#ifdef USE_NORMAL_MAPPING
    passLighting(ePosition, skinVector(a_normal), skinVector(a_tangent), skinVector(a_binormal));
#else
    passLighting(ePosition, skinVector(a_normal), vec3(0.0), vec3(0.0));
#endif
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
    gl_Position = CC_PMatrix * ePosition;
}
)";

// These pointers stay valid only while the strings above live unmodified, and must be defined
// after them, since initialisation within a source file follows definition order. They are set at
// run time, so a static initialiser in another source file may still read null.
const char* const cc3D_PositionNormalTexture_vert = s_positionNormalTextureVert.c_str();
const char* const cc3D_SkinPositionNormalTexture_vert = s_skinPositionNormalTextureVert.c_str();

// Applies CC_PMatrix alone, so particle vertices must arrive with their model transform already
// applied. Both particle fragment shaders link with it, whether or not they read the texture
// coordinate.
const char* const cc3D_Particle_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;
varying vec4 ColorOut;

void main()
{
    ColorOut = a_color;
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
    gl_Position = CC_PMatrix * a_position;
}
)";

// The xy of each vertex is used directly as clip coordinates, so corners at -1 and 1 cover the
// viewport whatever the camera's position. Setting z equal to w puts the sky at the far plane,
// depth 1 under the default range. Over a buffer cleared to 1 it passes GL_LEQUAL but not GL_LESS.
// Rotating the corner by u_cameraRot gives the view ray that is interpolated for the cube map
// lookup.
const char* const cc3D_Skybox_vert = R"(
attribute vec3 a_position;
uniform mat4 u_cameraRot;
varying vec3 v_reflect;

void main(void)
{
    vec4 reflect = u_cameraRot * vec4(a_position, 1.0);
    v_reflect = reflect.xyz;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
)";

// The normal is passed on untransformed, so u_lightDir in cc3D_Terrain_frag has to be given in the
// terrain's own space.
const char* const cc3D_Terrain_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;

varying vec2 v_texCoord;
varying vec3 v_normal;

void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_normal = a_normal;
}
)";

// Draws in clip space without any matrix, so the quad covers the same part of the viewport for
// every camera. With w forced to 1, the depth uniform is the normalised device depth from -1 to 1:
// under the default depth range, 1 writes 1.0 and 0 writes 0.5.
const char* const ccCameraClear_vert = R"(
uniform float depth;

attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_color;

varying vec2 v_texCoord;
varying vec3 v_color;

void main()
{
    gl_Position = a_position;
    gl_Position.z = depth;
    gl_Position.w = 1.0;
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

// ---- fragment shaders ----

const char* const ccPositionColor_frag = R"(
varying lowp vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// Outputs the texel unchanged, without tint or vertex opacity.
const char* const ccPositionTexture_frag = R"(
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(CC_Texture0, v_texCoord);
}
)";

// For alpha-only textures, whose rgb samples as 0: multiplying whole colours would turn everything
// black, so only the texture's alpha is used. The rgb is not scaled by coverage, so the result
// suits GL_SRC_ALPHA blending rather than a premultiplied blend.
const char* const ccPositionTextureA8Color_frag = R"(
varying lowp vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(CC_Texture0, v_texCoord).a);
}
)";

// Multiplies componentwise, so opaque white vertices leave the texel as it is. With premultiplied
// textures the vertex colour must be premultiplied as well, or a faded node stays too bright.
const char* const ccPositionTextureColor_frag = R"(
varying lowp vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);
}
)";

// Tests the texture's own alpha before the vertex colour is applied, so fading a node does not
// change its cut-out shape. Because of <=, a threshold of 0 still drops fully transparent texels.
// Discarded fragments write neither depth nor stencil, which lets the texture's shape act as a
// mask.
const char* const ccPositionTextureColorAlphaTest_frag = R"(
varying lowp vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform float CC_alpha_value;

void main()
{
    vec4 texColor = texture2D(CC_Texture0, v_texCoord);
    if (texColor.a <= CC_alpha_value)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

// Tints by a uniform instead of a vertex colour, so a change of tint needs no new vertices but
// does end a batch.
const char* const ccPositionTexture_uColor_frag = R"(
uniform vec4 u_color;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(CC_Texture0, v_texCoord) * u_color;
}
)";

// Cuts a disc out of the quad, with the texture coordinate as the offset from the centre in radii.
// At length 1 step() still gives 1; at the corner (1, 1) it sees about -0.41 and gives 0. Outside
// the disc all four components become 0, which leaves the target untouched under the premultiplied
// blend its vertex shader calls for.
const char* const ccPositionColorLengthTexture_frag = R"(
varying lowp vec4 v_color;
varying mediump vec2 v_texcoord;

void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

// The weights are the Rec. 709 luma factors and add up to 1, so white stays white, while pure
// green becomes 0.7152. Alpha is kept, and as the sum is linear it works on premultiplied colours
// too.
const char* const ccUIGrayScale_frag = R"(
varying lowp vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    vec4 c = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);
    float grey = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    gl_FragColor = vec4(grey, grey, grey, c.a);
}
)";

// The alpha channel holds a distance field in which 0.5 marks the glyph's edge and larger values
// lie inside. Opacity ramps from 0 at 0.46 to 1 at 0.54, so 0.48 gives about 0.16. A wider band
// softens the edge; a narrower one brings back jagged edges.
const char* const ccLabelDistanceFieldNormal_frag = R"(
varying lowp vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(CC_Texture0, v_texCoord).a;
    float width = 0.04;
    float alpha = smoothstep(0.5 - width, 0.5 + width, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

// The text fades in between 0.46 and 0.54 as in the plain version, while the glow starts further
// out: mu rises once sqrt(dist) passes 0.5, that is from a distance value of 0.25. At 0.36 alpha
// is 0 and mu about 0.10, so only a faint effect colour shows. Taking the larger of the two keeps
// the text solid where both overlap.
const char* const ccLabelDistanceFieldGlow_frag = R"(
varying lowp vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(CC_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist);
    float mu = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, mu) * color.a);
}
)";

// Here the texture's alpha is direct glyph coverage, not a distance, so it scales the opacity
// without any threshold.
const char* const ccLabelNormal_frag = R"(
varying lowp vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_textColor;

void main()
{
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(CC_Texture0, v_texCoord).a);
}
)";

// The glyph atlas keeps the letter's coverage in alpha and the outline's in red. Texels with
// neither are discarded. Letter coverage picks the mix of colours and the larger coverage sets the
// opacity: with letter 0.25 and outline 1, the colour is a quarter text and three quarters outline
// at full coverage, so no gap shows between them.
const char* const ccLabelOutline_frag = R"(
varying lowp vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    vec4 sample = texture2D(CC_Texture0, v_texCoord);
    float fontAlpha = sample.a;
    float outlineAlpha = sample.r;
    if (fontAlpha + outlineAlpha == 0.0)
        discard;
    vec4 color = u_textColor * fontAlpha + u_effectColor * (1.0 - fontAlpha);
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(fontAlpha, outlineAlpha) * color.a);
}
)";

// Reads no varyings, so it links with vertex shaders whether or not they output texture
// coordinates.
const char* const cc3D_Color_frag = R"(
uniform vec4 u_color;

void main(void)
{
    gl_FragColor = u_color;
}
)";

// Expects the coordinate already flipped by the mesh vertex shader.
const char* const cc3D_ColorTex_frag = R"(
varying vec2 TextureCoordOut;
uniform vec4 u_color;

void main(void)
{
    gl_FragColor = texture2D(CC_Texture0, TextureCoordOut) * u_color;
}
)";

namespace {
// lighting() starts from the ambient colour with alpha 1 and adds light to rgb only, so lights
// never change a material's opacity. Attenuation is 1 minus the squared share of the range: at
// distance 5 with range 10 it is 0.75, and from the range outwards 0. Directional and spot
// directions point the way light travels, hence the negations. A spot's outer cosine must be below
// its inner one, as smoothstep() is undefined otherwise. Normal maps store -1 to 1 as 0 to 1,
// which surfaceNormal() undoes.
const char* const kLitFragmentDeclarations = R"(
#if ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))
#define HAS_LIGHTS 1
#endif

#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
#ifndef USE_NORMAL_MAPPING
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#else
varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
#ifndef USE_NORMAL_MAPPING
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
#else
varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif

uniform vec3 u_AmbientLightSourceColor;
uniform vec4 u_color;

varying vec2 TextureCoordOut;
#ifdef USE_NORMAL_MAPPING
uniform sampler2D u_normalTex;
#else
#ifdef HAS_LIGHTS
varying vec3 v_normal;
#endif
#endif

vec3 computeLighting(vec3 normalVector, vec3 lightDirection, vec3 lightColor, float attenuation)
{
    float diffuse = max(dot(normalVector, lightDirection), 0.0);
    return lightColor * diffuse * attenuation;
}

vec4 lighting(vec3 normal)
{
    vec4 combinedColor = vec4(u_AmbientLightSourceColor, 1.0);
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
#ifdef USE_NORMAL_MAPPING
        vec3 lightDirection = normalize(v_dirLightDirection[i] * 2.0);
#else
        vec3 lightDirection = normalize(u_DirLightSourceDirection[i] * 2.0);
#endif
        combinedColor.xyz += computeLighting(normal, -lightDirection, u_DirLightSourceColor[i], 1.0);
    }
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 dir = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(dir, dir), 0.0, 1.0);
        combinedColor.xyz += computeLighting(normal, normalize(v_vertexToPointLightDirection[i]),
                                             u_PointLightSourceColor[i], attenuation);
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 dir = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(dir, dir), 0.0, 1.0);
        vec3 vertexToSpotLight = normalize(v_vertexToSpotLightDirection[i]);
#ifdef USE_NORMAL_MAPPING
        vec3 spotDirection = normalize(v_spotLightDirection[i] * 2.0);
#else
        vec3 spotDirection = normalize(u_SpotLightSourceDirection[i] * 2.0);
#endif
        float spotFactor = smoothstep(u_SpotLightSourceOuterAngleCos[i], u_SpotLightSourceInnerAngleCos[i],
                                      dot(spotDirection, -vertexToSpotLight));
        attenuation = clamp(attenuation * spotFactor, 0.0, 1.0);
        combinedColor.xyz += computeLighting(normal, vertexToSpotLight, u_SpotLightSourceColor[i], attenuation);
    }
#endif
    return combinedColor;
}

vec3 surfaceNormal()
{
#ifdef USE_NORMAL_MAPPING
    return normalize(2.0 * texture2D(u_normalTex, TextureCoordOut).xyz - 1.0);
#else
#ifdef HAS_LIGHTS
    return normalize(v_normal);
#else
    return vec3(0.0, 0.0, 1.0);
#endif
#endif
}
)";
}  // namespace

// With all light counts at 0 the material colour is output as it is: the ambient colour has no
// effect then, because lighting() is not called.
static const std::string s_colorNormalFrag = std::string(kLitFragmentDeclarations) + R"(
void main(void)
{
#ifdef HAS_LIGHTS
    gl_FragColor = u_color * lighting(surfaceNormal());
#else
    gl_FragColor = u_color;
#endif
}
)";

// Same rule as above for the case without lights, with the texel as a further factor.
static const std::string s_colorNormalTexFrag = std::string(kLitFragmentDeclarations) + R"(
void main(void)
{
#ifdef HAS_LIGHTS
    gl_FragColor = texture2D(CC_Texture0, TextureCoordOut) * u_color * lighting(surfaceNormal());
#else
    gl_FragColor = texture2D(CC_Texture0, TextureCoordOut) * u_color;
#endif
}
)";

// As with the lit vertex shaders, these must follow the strings they point into.
const char* const cc3D_ColorNormal_frag = s_colorNormalFrag.c_str();
const char* const cc3D_ColorNormalTex_frag = s_colorNormalTexFrag.c_str();

// u_color tints the whole system on top of each particle's own colour.
const char* const cc3D_Particle_tex_frag = R"(
varying vec2 TextureCoordOut;
varying vec4 ColorOut;
uniform vec4 u_color;

void main(void)
{
    gl_FragColor = texture2D(CC_Texture0, TextureCoordOut) * ColorOut * u_color;
}
)";

// For particles without a texture: CC_Texture0 is not sampled, so none has to be bound.
const char* const cc3D_Particle_color_frag = R"(
varying vec4 ColorOut;
uniform vec4 u_color;

void main(void)
{
    gl_FragColor = ColorOut * u_color;
}
)";

// The ray is not normalised, since a cube map lookup depends only on direction, not length.
const char* const cc3D_Skybox_frag = R"(
varying vec3 v_reflect;
uniform samplerCube u_Env;
uniform vec4 u_color;

void main(void)
{
    gl_FragColor = textureCube(u_Env, v_reflect) * u_color;
}
)";

// Without an alpha map the first texture is drawn once, untiled, and the rest is skipped.
// Otherwise red, green and blue weight the first three layers and 1 - alpha the fourth: (0.5, 0.5,
// 0, 1) gives half of each of the first two and nothing of the last. An alpha map without
// transparency thus hides the fourth layer. Detail sizes above 1 push coordinates past 1, so those
// textures need GL_REPEAT to tile. u_lightDir points along the light's travel, hence the minus.
const char* const cc3D_Terrain_frag = R"(
uniform vec4 u_color;
uniform int u_has_alpha;
uniform int u_has_light_map;
uniform sampler2D u_alphaMap;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
uniform sampler2D u_lightMap;
uniform float u_detailSize[4];
uniform vec3 u_lightDir;

varying vec2 v_texCoord;
varying vec3 v_normal;

void main()
{
    vec4 lightColor = vec4(1.0, 1.0, 1.0, 1.0);
    if (u_has_light_map > 0)
        lightColor = texture2D(u_lightMap, v_texCoord);
    float lightFactor = dot(-u_lightDir, v_normal);
    if (u_has_alpha <= 0) {
        gl_FragColor = texture2D(u_texture0, v_texCoord) * lightColor * lightFactor;
        return;
    }
    vec4 blendFactor = texture2D(u_alphaMap, v_texCoord);
    vec4 color = texture2D(u_texture0, v_texCoord * u_detailSize[0]) * blendFactor.r
               + texture2D(u_texture1, v_texCoord * u_detailSize[1]) * blendFactor.g
               + texture2D(u_texture2, v_texCoord * u_detailSize[2]) * blendFactor.b
               + texture2D(u_texture3, v_texCoord * u_detailSize[3]) * (1.0 - blendFactor.a);
    gl_FragColor = vec4(color.rgb * lightColor.rgb * lightFactor, 1.0);
}
)";

// Writes alpha 1 whatever the clear colour, as v_color carries only rgb.
const char* const ccCameraClear_frag = R"(
varying vec3 v_color;

void main()
{
    gl_FragColor = vec4(v_color, 1.0);
}
)";

NS_CC_END

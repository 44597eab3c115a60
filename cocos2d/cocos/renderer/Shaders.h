/*
 * Declares GLSL source strings that are defined elsewhere, so code that builds programs can refer
 * to them without holding the text itself. The vertex sources come first and the fragment sources
 * after them. Both pointer and characters are const, so a source cannot be swapped or edited at
 * run time. To add a source, declare it here and define it once inside the same namespace.
 */
#pragma once

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// GLSL ES sources of the built-in programs. Each is compiled behind the program header, which declares
// the CC_ uniforms and sets the default precision.
extern const char* const ccPositionTextureColor_vert;
// The extern matters: a const pointer at namespace scope otherwise has internal linkage in C++,
// and these names would not resolve to the shared definitions.
extern const char* const ccPositionTextureColor_noMVP_vert;
extern const char* const ccPositionColor_vert;
extern const char* const ccPositionColorTextureAsPointsize_vert;
extern const char* const ccPositionTexture_vert;
extern const char* const ccPosition_uColor_vert;
extern const char* const ccPositionColorLengthTexture_vert;
extern const char* const cc3D_PositionTexture_vert;
extern const char* const cc3D_SkinPositionTexture_vert;
extern const char* const cc3D_PositionNormalTexture_vert;
extern const char* const cc3D_SkinPositionNormalTexture_vert;
extern const char* const cc3D_Particle_vert;
extern const char* const cc3D_Skybox_vert;
extern const char* const cc3D_Terrain_vert;
extern const char* const ccCameraClear_vert;

// A program links one vertex and one fragment source, and a varying the fragment source reads must
// be declared with the same type in its vertex partner.
extern const char* const ccPositionColor_frag;
extern const char* const ccPositionTexture_frag;
extern const char* const ccPositionTextureA8Color_frag;
extern const char* const ccPositionTextureColor_frag;
extern const char* const ccPositionTextureColorAlphaTest_frag;
extern const char* const ccPositionTexture_uColor_frag;
extern const char* const ccPositionColorLengthTexture_frag;
extern const char* const ccUIGrayScale_frag;
extern const char* const ccLabelDistanceFieldNormal_frag;
extern const char* const ccLabelDistanceFieldGlow_frag;
extern const char* const ccLabelNormal_frag;
extern const char* const ccLabelOutline_frag;
extern const char* const cc3D_Color_frag;
extern const char* const cc3D_ColorTex_frag;
extern const char* const cc3D_ColorNormal_frag;
extern const char* const cc3D_ColorNormalTex_frag;
extern const char* const cc3D_Particle_tex_frag;
extern const char* const cc3D_Particle_color_frag;
extern const char* const cc3D_Skybox_frag;
extern const char* const cc3D_Terrain_frag;
extern const char* const ccCameraClear_frag;

NS_CC_END

/*
 * Declares the render command that carries borrowed triangle data together with the texture, blend
 * function and shader state needed to draw it. init fills these fields and derives the material
 * id, which the renderer reads through the getters.
 */
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "base/Types.h"
#include "renderer/RenderCommand.h"

NS_CC_BEGIN

class GLProgram;
class GLProgramState;

// An indexed list of textured triangles. Consecutive commands with equal material ids are drawn by the
// renderer in one call; their vertices are moved by each command's model-view on the CPU.
class TrianglesCommand : public RenderCommand {
public:
    // Copying this copies pointers only, so the vertex and index arrays must stay alive and in
    // place until the command has been drawn.
    struct Triangles {
        V3F_C4B_T2F* verts = nullptr;
        unsigned short* indices = nullptr;
        int vertCount = 0;
        int indexCount = 0;
    };

    TrianglesCommand();
    ~TrianglesCommand() override;

    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& mv, uint32_t flags);

    void useMaterial() const;

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    const Triangles& getTriangles() const { return _triangles; }
    int getVertexCount() const { return _triangles.vertCount; }
    // A multiple of three once init has trimmed it.
    int getIndexCount() const { return _triangles.indexCount; }
    const V3F_C4B_T2F* getVertices() const { return _triangles.verts; }
    const unsigned short* getIndices() const { return _triangles.indices; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _mv; }

protected:
    void generateMaterialID();

    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    // The program seen at the last init, kept to detect a state that has switched programs.
    GLProgram* _glProgram = nullptr;
    BlendFunc _blendType = {GL_ONE, GL_ZERO};
    Triangles _triangles;
    Mat4 _mv;
};

NS_CC_END

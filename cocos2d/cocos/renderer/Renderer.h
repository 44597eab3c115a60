#pragma once

#include <GLES2/gl2.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <stack>
#include <vector>

#include "base/Types.h"
#include "math/Mat4.h"
#include "math/Size.h"
#include "platform/PlatformMacros.h"
#include "renderer/RenderQueue.h"

NS_CC_BEGIN

class RenderCommand;
class TrianglesCommand;
class GroupCommandManager;

// The deferred renderer: nodes queue commands while the scene is visited, and render() sorts and draws
// them. Consecutive triangle commands with equal material are merged into one draw call.
class Renderer {
public:
    // Staging limits of one batch draw: 16-bit indices address at most 65,536 vertices.
    static constexpr int VBO_SIZE = 65536;
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6 / 4;
    static constexpr int BATCH_TRIAGCOMMAND_RESERVED_SIZE = 64;

    Renderer();
    ~Renderer();

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void initGLView();

    void addCommand(RenderCommand* command);
    void addCommand(RenderCommand* command, int renderQueueID);
    void pushGroup(int renderQueueID);
    void popGroup();
    int createRenderQueue();

    void render();
    void clean();
    void clear();

    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    const Color4F& getClearColor() const { return _clearColor; }

    void setDepthTest(bool enable);

    // Culling of sprites and labels: whether a node of this size under this transform can reach the
    // visible rectangle. Only the running scene's default camera culls.
    bool checkVisibility(const Mat4& transform, const Size& size);
    bool isDepthTestFor2D() const { return _isDepthTestFor2D; }
    bool isRendering() const { return _isRendering; }

    ssize_t getDrawnBatches() const { return _drawnBatches; }
    void addDrawnBatches(ssize_t number) { _drawnBatches += number; }
    ssize_t getDrawnVertices() const { return _drawnVertices; }
    void addDrawnVertices(ssize_t number) { _drawnVertices += number; }
    void clearDrawStats() {
        _drawnBatches = 0;
        _drawnVertices = 0;
    }

    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }
    int getBatchCapacity() const { return _triBatchesToDrawCapacity; }

protected:
    struct TriBatchToDraw {
        TrianglesCommand* cmd;
        uint32_t indicesToDraw;
        uint32_t offset;
    };

    void setupBuffer();
    void setupVBOAndVAO();
    void setupVBO();

    void visitRenderQueue(RenderQueue& queue);
    void visitPart(std::vector<RenderCommand*>& part);
    void set2DState();
    void setOpaque3DState();
    void setTransparent3DState();
    void processRenderCommand(RenderCommand* command);
    void flush();
    void drawBatchedTriangles();
    void fillVerticesAndIndices(const TrianglesCommand* cmd);
    void uploadStagedTriangles();
    bool supportsVAO() const;

    Color4F _clearColor;
    std::stack<int> _commandGroupStack;
    std::vector<RenderQueue> _renderGroups;
    std::vector<TrianglesCommand*> _queuedTriangleCommands;

    // The staging arrays are written before they are read, up to the counts filled: they are left
    // unset, so that a new renderer (one at each director's start) touches none of their 1.7 MB until
    // batches fill them. The vertices are raw storage because their members' constructors zero them.
    struct StagingDelete {
        void operator()(V3F_C4B_T2F* verts) const { ::operator delete(verts); }
    };
    std::unique_ptr<V3F_C4B_T2F[], StagingDelete> _verts;
    std::unique_ptr<GLushort[]> _indices;
    GLuint _buffersVAO = 0;
    GLuint _buffersVBO[2] = {0, 0};

    int _triBatchesToDrawCapacity = 500;
    std::vector<TriBatchToDraw> _triBatchesToDraw;

    int _filledVertex = 0;
    int _filledIndex = 0;

    bool _glViewAssigned = false;
    ssize_t _drawnBatches = 0;
    ssize_t _drawnVertices = 0;
    bool _isRendering = false;
    bool _isDepthTestFor2D = false;
    GroupCommandManager* _groupCommandManager = nullptr;
};

NS_CC_END

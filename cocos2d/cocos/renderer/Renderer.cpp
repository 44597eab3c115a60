/*
 * Collects a frame's render commands in queues and turns them into GL draw calls. addCommand files
 * a command under the queue on top of the group stack; render sorts the queues and walks queue 0,
 * reaching others through group commands. Triangles commands are staged, and neighbours with the
 * same material are merged into one draw call when flush runs. Depth, blend and culling changes
 * made here are copied to the RenderState mirror so that both agree. initGLView must have run
 * before render can draw.
 */
#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Macros.h"
#include "platform/GLExtensionProcs.h"
#include "renderer/BatchCommand.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommand.h"
#include "renderer/GroupCommandManager.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/RenderState.h"
#include "renderer/TrianglesCommand.h"

NS_CC_BEGIN

namespace {

constexpr GLsizei kVertexSize = sizeof(V3F_C4B_T2F);

// With a buffer bound, GL reads its pointer arguments as byte offsets, hence the cast.
const GLvoid* bufferOffset(size_t bytes) {
    return reinterpret_cast<const GLvoid*>(bytes);
}

// The pointers refer to the buffer bound to GL_ARRAY_BUFFER at the time of the call, so the vertex
// buffer must be bound first.
void setVertexAttribPointers() {
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kVertexSize,
                          bufferOffset(offsetof(V3F_C4B_T2F, vertices)));
    // Colours are normalised: a byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexSize,
                          bufferOffset(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kVertexSize,
                          bufferOffset(offsetof(V3F_C4B_T2F, texCoords)));
}

// Null before RenderState::initialize and after finalize, so callers have to test it.
RenderState::StateBlock* mirror() {
    return RenderState::StateBlock::_defaultState;
}

}  // namespace

Renderer::Renderer()
    : _clearColor(Color4F::BLACK),
      _verts(static_cast<V3F_C4B_T2F*>(::operator new(sizeof(V3F_C4B_T2F) * VBO_SIZE))),
      _indices(std::make_unique_for_overwrite<GLushort[]>(INDEX_VBO_SIZE)),
      _triBatchesToDraw(_triBatchesToDrawCapacity) {
    // Queue 0 is the default queue. Its id at the bottom of the stack gives addCommand a target
    // outside any group.
    _commandGroupStack.push(0);
    _renderGroups.emplace_back();
    _queuedTriangleCommands.reserve(BATCH_TRIAGCOMMAND_RESERVED_SIZE);
    _groupCommandManager = new (std::nothrow) GroupCommandManager(this);
}

Renderer::~Renderer() {
    _renderGroups.clear();
    CC_SAFE_RELEASE(_groupCommandManager);
    // GL names are generated only by initGLView, so without it there is nothing to delete.
    if (!_glViewAssigned) return;
    glDeleteBuffers(2, _buffersVBO);
    if (supportsVAO()) {
        glext::deleteVertexArraysOES(1, &_buffersVAO);
        GL::bindVAO(0);
    }
}

bool Renderer::supportsVAO() const {
    return Configuration::getInstance()->supportsShareableVAO();
}

void Renderer::initGLView() {
    setupBuffer();
    _glViewAssigned = true;
}

void Renderer::setupBuffer() {
    if (supportsVAO()) {
        setupVBOAndVAO();
    } else {
        setupVBO();
    }
}

void Renderer::setupVBOAndVAO() {
    glext::genVertexArraysOES(1, &_buffersVAO);
    GL::bindVAO(_buffersVAO);
    glGenBuffers(2, _buffersVBO);

    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // Sized only: every draw uploads what it fills first.
    glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F) * VBO_SIZE, nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    // The VAO records this layout and the enabled arrays, so a later draw only has to bind the
    // VAO.
    setVertexAttribPointers();

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, nullptr, GL_STATIC_DRAW);

    // The VAO is unbound before the buffers because the element buffer binding belongs to it;
    // clearing that binding first would detach the index buffer.
    GL::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Without a VAO, uploadStagedTriangles sets up storage and attributes at each upload, so only the
// names are needed here.
void Renderer::setupVBO() {
    glGenBuffers(2, _buffersVBO);
}

void Renderer::addCommand(RenderCommand* command) {
    addCommand(command, _commandGroupStack.top());
}

void Renderer::addCommand(RenderCommand* command, int renderQueueID) {
    // The queues are being walked while rendering; growing one then would invalidate the walk.
    if (_isRendering) {
        CCLOGERROR("Renderer: a command added while rendering is dropped");
        return;
    }
    // A null command or an unknown queue id is ignored without a message.
    if (!command || renderQueueID < 0 || renderQueueID >= static_cast<int>(_renderGroups.size())) return;
    _renderGroups[renderQueueID].push_back(command);
}

// Each push needs a matching popGroup, and the initial 0 must stay on the stack because addCommand
// reads its top. The id is checked only when a command is added.
void Renderer::pushGroup(int renderQueueID) {
    _commandGroupStack.push(renderQueueID);
}

void Renderer::popGroup() {
    _commandGroupStack.pop();
}

// An id is a position in _renderGroups, so the first queue made here is 1. Growing the vector can
// move the queues, so no RenderQueue reference may be kept across this call.
int Renderer::createRenderQueue() {
    _renderGroups.emplace_back();
    return static_cast<int>(_renderGroups.size()) - 1;
}

void Renderer::render() {
    _isRendering = true;
    if (_glViewAssigned) {
        // Sorting covers all queues up front because a group command can lead into another queue
        // in the middle of the walk.
        for (RenderQueue& queue : _renderGroups) queue.sort();
        visitRenderQueue(_renderGroups[0]);
    }
    // Runs even without a GL view; otherwise undrawn commands would pile up and their pointers
    // would outlast the frame.
    clean();
    _isRendering = false;
}

void Renderer::clean() {
    // The queues are emptied but not removed, so their ids stay valid in the next frame.
    for (RenderQueue& queue : _renderGroups) queue.clear();
    _queuedTriangleCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
}

void Renderer::clear() {
    // glClear leaves the depth buffer untouched while depth writes are masked off.
    glDepthMask(GL_TRUE);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    if (mirror()) mirror()->setDepthWrite(false);
}

// Changes GL at once and also selects the depth mode that set2DState applies to the 2D groups.
void Renderer::setDepthTest(bool enable) {
    if (enable) {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        if (mirror()) {
            mirror()->setDepthTest(true);
            mirror()->setDepthFunction(RenderState::DEPTH_LEQUAL);
        }
    } else {
        glDisable(GL_DEPTH_TEST);
        if (mirror()) mirror()->setDepthTest(false);
    }
    _isDepthTestFor2D = enable;
}

// Tests the centre of a node's rectangle against the visible area, widened by the rectangle's half
// extents, instead of testing four corners. Culling is attempted only under the running scene's
// default camera; in other cases the node counts as visible.
bool Renderer::checkVisibility(const Mat4& transform, const Size& size) {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    if (!scene) return true;
    const Camera* camera = Camera::getVisitingCamera();
    if (camera != scene->getDefaultCamera()) return true;

    Rect visibleRect(director->getVisibleOrigin(), director->getVisibleSize());
    const float hx = size.width / 2;
    const float hy = size.height / 2;
    Vec3 centre;
    transform.transformVector(hx, hy, 0.0f, 1.0f, &centre);
    const Vec2 projected = camera->projectGL(centre);

    const float* m = transform.m;
    // Opposite corners differ only in sign, so two candidates cover all four. A 100 by 50 node
    // turned by 90 degrees (m[0] = 0, m[1] = 1, m[4] = -1, m[5] = 0) gets marginX 25 and marginY
    // 50.
    const float marginX = std::max(std::fabs(hx * m[0] + hy * m[4]), std::fabs(hx * m[0] - hy * m[4]));
    const float marginY = std::max(std::fabs(hx * m[1] + hy * m[5]), std::fabs(hx * m[1] - hy * m[5]));
    visibleRect.origin.x -= marginX;
    visibleRect.origin.y -= marginY;
    visibleRect.size.width += marginX * 2;
    visibleRect.size.height += marginY * 2;
    return visibleRect.containsPoint(projected);
}

// Draws the groups in a fixed order: negative global order, opaque 3D, transparent 3D, zero,
// positive. Group commands nest these calls, and the restore at the end gives the outer queue its
// depth and culling state back.
void Renderer::visitRenderQueue(RenderQueue& queue) {
    queue.saveRenderState();

    if (!queue.getSubQueue(RenderQueue::GLOBALZ_NEG).empty()) {
        set2DState();
        visitPart(queue.getSubQueue(RenderQueue::GLOBALZ_NEG));
    }
    if (!queue.getSubQueue(RenderQueue::OPAQUE_3D).empty()) {
        setOpaque3DState();
        visitPart(queue.getSubQueue(RenderQueue::OPAQUE_3D));
    }
    // Comes after the opaque group, whose depth values then hide transparent surfaces lying behind
    // them.
    if (!queue.getSubQueue(RenderQueue::TRANSPARENT_3D).empty()) {
        setTransparent3DState();
        visitPart(queue.getSubQueue(RenderQueue::TRANSPARENT_3D));
    }
    if (!queue.getSubQueue(RenderQueue::GLOBALZ_ZERO).empty()) {
        set2DState();
        visitPart(queue.getSubQueue(RenderQueue::GLOBALZ_ZERO));
    }
    if (!queue.getSubQueue(RenderQueue::GLOBALZ_POS).empty()) {
        set2DState();
        visitPart(queue.getSubQueue(RenderQueue::GLOBALZ_POS));
    }

    queue.restoreRenderState();
}

void Renderer::visitPart(std::vector<RenderCommand*>& part) {
    for (RenderCommand* command : part) processRenderCommand(command);
    // Triangles still staged must be drawn before the next group changes the GL state.
    flush();
}

// 2D drawing layers by command order alone unless setDepthTest(true) was called, in which case it
// tests and writes depth as well.
void Renderer::set2DState() {
    if (_isDepthTestFor2D) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    if (!mirror()) return;
    mirror()->setDepthTest(_isDepthTestFor2D);
    mirror()->setDepthWrite(_isDepthTestFor2D);
    mirror()->setBlend(true);
    mirror()->setCullFace(false);
}

// Depth writes settle which surface is visible, so this group needs no sorting.
void Renderer::setOpaque3DState() {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    if (!mirror()) return;
    mirror()->setDepthTest(true);
    mirror()->setDepthWrite(true);
    mirror()->setBlend(false);
    mirror()->setCullFace(true);
}

void Renderer::setTransparent3DState() {
    glEnable(GL_DEPTH_TEST);
    // Depth is tested but not written, so a transparent surface cannot hide another one drawn
    // after it.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    if (!mirror()) return;
    mirror()->setDepthTest(true);
    mirror()->setDepthWrite(false);
    mirror()->setBlend(true);
    mirror()->setCullFace(true);
}

// Commands other than triangles draw by themselves, so the staged triangles are flushed first to
// keep the queue's order. Types without a case are skipped.
void Renderer::processRenderCommand(RenderCommand* command) {
    switch (command->getType()) {
        case RenderCommand::Type::TRIANGLES_COMMAND: {
            auto* cmd = static_cast<TrianglesCommand*>(command);
            const int vertexCount = cmd->getVertexCount();
            const int indexCount = cmd->getIndexCount();
            // One command must fit the staging arrays on its own; a larger one cannot be drawn from them.
            if (vertexCount < 0 || indexCount < 0 || vertexCount > VBO_SIZE || indexCount > INDEX_VBO_SIZE) {
                CCLOGERROR(
                    "Renderer: triangles command of %d vertices and %d indices exceeds %d/%d; not drawn",
                    vertexCount, indexCount, VBO_SIZE, INDEX_VBO_SIZE);
                return;
            }
            // At this stage the counters hold the totals of the queued commands, and nothing has
            // been copied yet. Drawing sets them back to 0, after which this command fits because
            // of the check above.
            if (_filledVertex + vertexCount > VBO_SIZE || _filledIndex + indexCount > INDEX_VBO_SIZE) {
                drawBatchedTriangles();
            }
            _queuedTriangleCommands.push_back(cmd);
            _filledIndex += indexCount;
            _filledVertex += vertexCount;
            return;
        }
        case RenderCommand::Type::CUSTOM_COMMAND:
            flush();
            static_cast<CustomCommand*>(command)->execute();
            return;
        case RenderCommand::Type::GROUP_COMMAND: {
            flush();
            const int queueID = static_cast<GroupCommand*>(command)->getRenderQueueID();
            if (queueID >= 0 && queueID < static_cast<int>(_renderGroups.size())) {
                // This recurses, so a queue must not contain a group command that leads back to
                // it.
                visitRenderQueue(_renderGroups[queueID]);
            }
            return;
        }
        case RenderCommand::Type::BATCH_COMMAND:
            flush();
            static_cast<BatchCommand*>(command)->execute();
            return;
        case RenderCommand::Type::PRIMITIVE_COMMAND:
            flush();
            static_cast<PrimitiveCommand*>(command)->execute();
            return;
        default:
            return;
    }
}

void Renderer::flush() {
    drawBatchedTriangles();
}

// Appends one command to the staging arrays at the fill counters and advances them. The model-view
// matrix is applied here on the CPU, which lets commands with different transforms share a draw
// call.
void Renderer::fillVerticesAndIndices(const TrianglesCommand* cmd) {
    const int vertexCount = cmd->getVertexCount();
    V3F_C4B_T2F* destination = _verts.get() + _filledVertex;
    memcpy(destination, cmd->getVertices(), sizeof(V3F_C4B_T2F) * vertexCount);

    const Mat4& modelView = cmd->getModelView();
    for (int i = 0; i < vertexCount; ++i) {
        Vec3& position = destination[i].vertices;
        // A w of 1 makes the translation count. Only the staged copy changes, not the command's
        // own vertices.
        modelView.transformVector(position.x, position.y, position.z, 1.0f, &position);
    }

    const unsigned short* indices = cmd->getIndices();
    const int indexCount = cmd->getIndexCount();
    for (int i = 0; i < indexCount; ++i) {
        // A command's indices start from its own first vertex and are shifted to where its
        // vertices were staged: with 8 vertices already there, 0, 1, 2 become 8, 9, 10. The sum
        // must fit 16 bits, so VBO_SIZE may not exceed 65536.
        _indices[_filledIndex + i] = static_cast<GLushort>(_filledVertex + indices[i]);
    }

    _filledVertex += vertexCount;
    _filledIndex += indexCount;
}

// Commands with materials A, A, B and 6, 6, 12 indices give two batches: one at offset 0 with 12
// indices, one at offset 12 with 12.
void Renderer::drawBatchedTriangles() {
    if (_queuedTriangleCommands.empty()) return;

    // From here the counters are write positions for fillVerticesAndIndices, no longer queued
    // totals.
    _filledVertex = 0;
    _filledIndex = 0;
    _triBatchesToDraw[0] = {nullptr, 0, 0};
    int batchesTotal = 0;
    bool firstCommand = true;
    uint32_t prevMaterialID = ~0u;

    for (TrianglesCommand* cmd : _queuedTriangleCommands) {
        const uint32_t materialID = cmd->getMaterialID();
        fillVerticesAndIndices(cmd);

        if ((firstCommand || materialID == prevMaterialID) && !cmd->isSkipBatching()) {
            _triBatchesToDraw[batchesTotal].indicesToDraw += cmd->getIndexCount();
            // The commands of a batch share a material, so the last one can stand for them all in
            // useMaterial.
            _triBatchesToDraw[batchesTotal].cmd = cmd;
            prevMaterialID = materialID;
        } else {
            // The first command takes the batch 0 prepared above; a later one opens a new batch
            // where the previous batch's indices end.
            if (!firstCommand) {
                ++batchesTotal;
                _triBatchesToDraw[batchesTotal].offset = _triBatchesToDraw[batchesTotal - 1].offset +
                                                         _triBatchesToDraw[batchesTotal - 1].indicesToDraw;
            }
            _triBatchesToDraw[batchesTotal].cmd = cmd;
            _triBatchesToDraw[batchesTotal].indicesToDraw = static_cast<uint32_t>(cmd->getIndexCount());
            // A command that may not batch must also keep the next one from joining it.
            prevMaterialID = cmd->isSkipBatching() ? ~0u : materialID;
        }

        // Keeps a slot free, since the next command may open another batch. The factor only helps
        // from a capacity of 3: 3 becomes 4, while 2 would stay 2.
        if (batchesTotal + 1 >= _triBatchesToDrawCapacity) {
            _triBatchesToDrawCapacity = static_cast<int>(_triBatchesToDrawCapacity * 1.4);
            _triBatchesToDraw.resize(_triBatchesToDrawCapacity);
        }
        firstCommand = false;
    }

    // A single upload serves all batches, which then differ only in material and index range.
    uploadStagedTriangles();

    for (int i = 0; i <= batchesTotal; ++i) {
        const TriBatchToDraw& batch = _triBatchesToDraw[i];
        batch.cmd->useMaterial();
        // The offset is kept in indices, so 12 becomes byte 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indicesToDraw), GL_UNSIGNED_SHORT,
                       bufferOffset(sizeof(GLushort) * batch.offset));
        _drawnBatches++;
        // This statistic counts indices, so a quad adds 6.
        _drawnVertices += batch.indicesToDraw;
    }

    if (supportsVAO()) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    _queuedTriangleCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
}

// Leaves the VAO, or without one the buffers and attribute pointers, bound for the draw calls that
// follow; drawBatchedTriangles unbinds them.
void Renderer::uploadStagedTriangles() {
    const GLsizeiptr vertexBytes = static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F)) * _filledVertex;
    if (supportsVAO()) {
        GL::bindVAO(_buffersVAO);
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        // Orphan the old storage so the driver need not wait for draws still reading it.
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_STATIC_DRAW);
        void* mapped = glext::mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
        // Mapping can fail, in which case the vertices go through a plain upload.
        if (mapped) {
            memcpy(mapped, _verts.get(), vertexBytes);
            glext::unmapBufferOES(GL_ARRAY_BUFFER);
        } else {
            glBufferData(GL_ARRAY_BUFFER, vertexBytes, _verts.get(), GL_STATIC_DRAW);
        }
        // The array buffer binding is not part of the VAO, whose attribute pointers keep their own
        // link to the buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, _verts.get(), GL_DYNAMIC_DRAW);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        setVertexAttribPointers();
    }
    // With a VAO this binding is stored in it, so the VAO must still be bound here.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(GLushort)) * _filledIndex,
                 _indices.get(), GL_STATIC_DRAW);
}

NS_CC_END

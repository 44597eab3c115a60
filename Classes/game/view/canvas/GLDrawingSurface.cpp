/*
 * Turns drawing calls into queued commands and runs them in order, usually once a frame. Textured
 * shapes gather as meshes in a batch that is drawn into a transparent stroke layer, and a flush
 * lays that layer over the canvas and over a second copy kept in step with it. The GL work is not
 * done while the queue runs: it goes into a render work queue and happens in the order it was
 * added, so the order of calls here decides the picture. The rest restores undo screens, saves and
 * shares the canvas as a file and measures how much of it has a given colour.
 */
#include "game/view/canvas/GLDrawingSurface.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <iterator>

#include "2d/Sprite.h"
#include "EventManager.h"
#include "FacebookImpl.h"
#include "GameSettings.h"
#include "InputDialogManager.h"
#include "KDFileUtils.h"
#include "LocalizationManager.h"
#include "MessageSendEvent.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/view/canvas/CCTextureManager.h"
#include "game/view/canvas/KDBatchedMesh.h"
#include "game/view/canvas/KDBatchedMeshManager.h"
#include "game/view/canvas/KDShaderManager.h"
#include "game/view/canvas/KDTexture.h"
#include "game/view/canvas/LineMesh.h"
#include "game/view/canvas/QuadMesh.h"
#include "game/view/canvas/RenderTextureDoubleBuffer.h"
#include "game/view/canvas/RenderWorkQueue.h"
#include "game/view/drawingtools/BrushTextureManager.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

using namespace cocos2d;

const char* const GLDrawingSurface::kPlayedCompleteDrawing =
    GameboardNotificationNames::PlayedCompleteDrawing;
const char* const GLDrawingSurface::kStartFastPlay = "GameboardDrawNotification_StartFastPlay";
const char* const GLDrawingSurface::kSaveForShareSuccess =
    GameboardNotificationNames::SaveDrawingForShareSaveSuccess;

namespace {

// The one bit that setGLEnable and setGLDisable act on; they ignore other values.
constexpr int kBlendBit = 1;
// Compared with the last part of a saved path in onSurfaceSaved: a match opens the share dialog,
// while other names go to the phone's pictures.
const char* const kShareFiles[] = {"temp_file_for_share.png", "temp_guessfile_for_share.png"};
// Devices that draw too slowly to run the queue inside the touch event.
const char* const kDeferredDevices[] = {"iPad2", "iPad3", "iPad5"};

}  // namespace

// The work queue is reference counted, unlike the other helpers, so the destructor gives back this
// reference with release() where they are freed by their unique_ptr. The observer and the event
// registration made here are undone there too.
GLDrawingSurface::GLDrawingSurface()
    : m_textureManager(std::make_unique<CCTextureManager>()),
      m_brushTextures(std::make_unique<BrushTextureManager>()),
      m_shaders(std::make_unique<KDShaderManager>()),
      m_quadMesh(std::make_unique<QuadMesh>()),
      m_lineMesh(std::make_unique<LineMesh>()),
      m_meshManager(std::make_unique<KDBatchedMeshManager>()),
      m_renderWork(new RenderWorkQueue()) {
    scheduleUpdateWithPriority(0);
    __NotificationCenter::getInstance()->addObserver(
        this, callfuncO_selector(GLDrawingSurface::onStartFastPlay), kStartFastPlay, nullptr);
    EventManager::GetInstance()->RegisterForEvent(this, &GLDrawingSurface::onShareText);
}

// Work queued for the frame being built may still name the render textures and the queue itself:
// they stay until that frame is drawn, and the surface's own share of the work is cancelled.
GLDrawingSurface::~GLDrawingSurface() {
    keepUntilFrameEnds();
    m_renderWork->cancel();
    m_renderWork->release();
    // Zero means no clear or composite has run yet, so there is no framebuffer to delete.
    if (m_scratchFramebuffer) glDeleteFramebuffers(1, &m_scratchFramebuffer);
    clearScreens();
    unscheduleUpdate();
    __NotificationCenter::getInstance()->removeObserver(this, kStartFastPlay);
    EventManager::GetInstance()->UnRegisterForEvent(this, &GLDrawingSurface::onShareText);
}

// --- Life cycle ---

bool GLDrawingSurface::initWithSize(const Size& size) {
    m_size = size;
    setContentSize(size);
    const int w = static_cast<int>(size.width);
    const int h = static_cast<int>(size.height);
    // If one of the three render textures cannot be made, all three members go back to null and
    // the call returns false, so they are either all set or all null.
    m_canvas = RenderTexture::create(w, h, Texture2D::PixelFormat::RGBA8888);
    m_committedCopy = RenderTexture::create(w, h, Texture2D::PixelFormat::RGBA8888);
    m_strokeLayer = createTransparentLayer(w, h, Texture2D::PixelFormat::RGBA8888);
    if (!m_canvas || !m_committedCopy || !m_strokeLayer) {
        m_canvas = m_committedCopy = m_strokeLayer = nullptr;
        return false;
    }
    // The render textures are whole pixels, which a size in points need not be: they are placed by
    // their own size, so that every one of them, and the pixel buffer of the strokes, starts at the
    // surface's corner and their pixels fall on one another.
    const Size& placed = m_canvas->getSprite()->getContentSize();
    m_centre = Vec2(placed.width / 2, placed.height / 2);
    for (RenderTexture* target : {m_canvas, m_committedCopy}) {
        // Without blending a picture replaces what is under it whatever its alpha. The canvas
        // therefore fully hides the committed copy, which sits behind it at order -2.
        target->getSprite()->setBlendFunc(BlendFunc::DISABLE);
        target->setPosition(m_centre);
        target->clear(1, 1, 1, 1);
    }
    addChild(m_canvas);
    addChild(m_committedCopy, -2);
    addChild(m_strokeLayer);
    m_strokeLayer->setPosition(m_centre);
    clearStrokeLayer();
    // The layer keeps its top row first, so it is shown upside down to match the canvas. The
    // flipped case of drawInto makes the same correction when compositing.
    m_strokeLayer->setScaleY(-1);
    m_brushTextures->createBrushTextures(w);
    m_viewport = Rect(0, 0, size.width, size.height);
    return true;
}

// Rebuilds the surface at a new size. Undo screens, batched shapes and the old render textures go,
// but commands still in the queue stay and run against the new textures.
void GLDrawingSurface::setSurfaceSize(const Size& size) {
    clearScreens();
    m_batch.clear();
    m_targetActive = false;
    // Has to come before the children are removed, because it walks the child list to keep the old
    // textures alive until the frame is drawn.
    keepUntilFrameEnds();
    removeAllChildrenWithCleanup(true);
    m_canvas = m_committedCopy = m_strokeLayer = nullptr;
    initWithSize(size);
    ReinitState();
    m_fastPlay = false;
    m_screenIndex = 0;
    StartScheduler();
    m_canvasScaleX = 1;
    m_canvasScaleY = 1;
}

void GLDrawingSurface::StartScheduler() {
    // Clears every callback scheduled on this node first, so calling this again leaves a single
    // update running.
    unscheduleAllCallbacks();
    scheduleUpdateWithPriority(0);
}

void GLDrawingSurface::StopScheduler() {
    // Stops only the frame update. Strokes of an interactive surface can still run, because
    // runImmediately calls update directly.
    unscheduleUpdate();
}

void GLDrawingSurface::reInitDrawingBrushes() {
    m_brushTextures->createBrushTextures(static_cast<int>(getWidth()));
}

void GLDrawingSurface::onStartFastPlay(Ref*) {
    m_fastPlay = true;
}

// The elapsed time is not used, which lets runImmediately pass 0. Commands run first, so the mesh
// manager moves on only after this pass has taken its meshes.
void GLDrawingSurface::update(float) {
    processCommands();
    setGLEnable(kBlendBit);
    m_meshManager->updateFrame();
}

// --- Queuing ---

void GLDrawingSurface::moveTo(float x, float y) {
    GLSurfaceCommand cmd;
    cmd.kind = GLSurfaceCommand::Move;
    cmd.x = x;
    cmd.y = y;
    // A move shows nothing by itself, so it waits in the queue and runs together with the line
    // that follows it.
    addCommand(cmd);
}

void GLDrawingSurface::lineTo(float x, float y) {
    GLSurfaceCommand cmd;
    cmd.kind = GLSurfaceCommand::Line;
    cmd.x = x;
    cmd.y = y;
    // Size, colour and opacity are copied when the line is queued, so changing the tool afterwards
    // does not alter lines still waiting.
    cmd.size = m_toolSize;
    cmd.color = m_toolColor;
    cmd.opacity = m_opacity;
    addCommand(cmd);
    runImmediately();
}

void GLDrawingSurface::lineToTextureFill(float x, float y, KDTexture* texture) {
    GLSurfaceCommand cmd;
    cmd.kind = GLSurfaceCommand::Line;
    cmd.x = x;
    cmd.y = y;
    cmd.size = m_toolSize;
    cmd.opacity = m_opacity;
    cmd.texture = texture;
    cmd.textured = 1;
    // Textured shapes are not run at once as plain ones are; they wait for the next update.
    addCommand(cmd);
}

void GLDrawingSurface::drawCircle(float x, float y) {
    drawCircle(x, y, m_toolSize / 2);
}

void GLDrawingSurface::drawCircle(float x, float y, float r) {
    GLSurfaceCommand cmd;
    cmd.kind = GLSurfaceCommand::Dot;
    cmd.x = x;
    cmd.y = y;
    // Commands carry a diameter. A tool of size 10 gives a radius of 5 in the overload above and
    // comes back to 10 here.
    cmd.size = 2 * r;
    cmd.color = m_toolColor;
    cmd.opacity = m_opacity;
    addCommand(cmd);
    runImmediately();
}

void GLDrawingSurface::drawCircleTextureFill(float x, float y, KDTexture* texture) {
    drawCircleTextureFill(x, y, m_toolSize / 2, texture);
}

void GLDrawingSurface::drawCircleTextureFill(float x, float y, float r, KDTexture* texture) {
    GLSurfaceCommand cmd;
    cmd.kind = GLSurfaceCommand::Dot;
    cmd.x = x;
    cmd.y = y;
    cmd.size = 2 * r;
    cmd.color = m_toolColor;
    cmd.opacity = m_opacity;
    cmd.texture = texture;
    cmd.textured = 1;
    addCommand(cmd);
}

void GLDrawingSurface::drawRect(float x, float y, float w, float h) {
    GLSurfaceCommand cmd;
    cmd.kind = GLSurfaceCommand::Rectangle;
    cmd.x = x;
    cmd.y = y;
    cmd.width = w;
    cmd.height = h;
    cmd.color = m_toolColor;
    cmd.opacity = m_opacity;
    addCommand(cmd);
}

void GLDrawingSurface::drawTexture(KDTexture* texture, float x, float y, float w, float h, bool tinted,
                                   float rotation) {
    GLSurfaceCommand cmd;
    cmd.kind = GLSurfaceCommand::Rectangle;
    cmd.x = x;
    cmd.y = y;
    cmd.width = w;
    cmd.height = h;
    cmd.color = m_toolColor;
    // The texture's own opacity counts here, not the tool's, and a null texture gives full
    // opacity.
    cmd.opacity = texture ? texture->getOpacity() : 1.0f;
    cmd.texture = texture;
    cmd.tinted = tinted;
    cmd.rotation = rotation;
    cmd.textured = 1;
    addCommand(cmd);
}

void GLDrawingSurface::clear(unsigned colour) {
    m_clearColor = colour;
    GLSurfaceCommand cmd;
    cmd.kind = GLSurfaceCommand::Clear;
    cmd.color = colour;
    addCommand(cmd);
}

void GLDrawingSurface::flush() {
    GLSurfaceCommand cmd;
    cmd.kind = GLSurfaceCommand::Flush;
    addCommand(cmd);
}

void GLDrawingSurface::saveScreen() {
    GLSurfaceCommand cmd;
    // The queue loop of this class has no case for this kind: it is taken off and falls to the
    // default without effect. Saving a screen is left to a subclass.
    cmd.kind = GLSurfaceCommand::SaveScreen;
    addCommand(cmd);
}

void GLDrawingSurface::undoLastStroke() {
    // The undo is queued like the shapes, so strokes queued before it run first.
    GLSurfaceCommand cmd;
    cmd.kind = GLSurfaceCommand::RestoreScreen;
    addCommand(cmd);
}

// Local drawing shows within the touch event, except on the devices too slow for it.
void GLDrawingSurface::runImmediately() {
    if (!m_interactive) return;
    const std::string device = GameSettings::GetDeviceID();
    for (const char* slow : kDeferredDevices) {
        // Matches part of the identifier, so "iPad2" also covers a longer one such as "iPad2,1".
        // On these devices the shape stays queued until the next update.
        if (device.find(slow) != std::string::npos) return;
    }
    update(0);
}

// --- Running the queue ---

void GLDrawingSurface::processCommands() {
    // Runs one pass. A flush, a clean-up or an undo ends the pass early and leaves the remaining
    // commands for the next one; other commands run on until the queue is empty.
    while (!m_queue.empty()) {
        // Copied out because pop_front destroys the element, and because a handler may add
        // commands while this one is still in use.
        const GLSurfaceCommand cmd = m_queue.front();
        m_queue.pop_front();
        switch (cmd.kind) {
            case GLSurfaceCommand::Move:
                commandMoveTo(cmd);
                break;
            case GLSurfaceCommand::Line:
                commandLineTo(cmd);
                break;
            case GLSurfaceCommand::Dot:
                commandDrawCircle(cmd);
                break;
            case GLSurfaceCommand::Rectangle:
                commandDrawRect(cmd);
                break;
            case GLSurfaceCommand::Flush:
                commandFlush(cmd);
                return;
            case GLSurfaceCommand::Clear:
                commandClear(cmd);
                break;
            case GLSurfaceCommand::Cleanup:
                commandCleanupTexs(cmd);
                return;
            case GLSurfaceCommand::RestoreScreen:
                // Shapes batched before the undo are queued for drawing and the layer is closed
                // first, so the saved picture is drawn after them.
                InvokedrawBatched();
                deactivateRenderTarget();
                commandRestoreScreen();
                return;
            default:
                break;
        }
    }
    // Posted whenever a pass runs the queue out, even if it was empty from the start, but not when
    // a flush, clean-up or undo ends the pass. Observers run inside this call, before the last
    // shapes are handed to the renderer.
    __NotificationCenter::getInstance()->postNotification(kPlayedCompleteDrawing);
    InvokedrawBatched();
    deactivateRenderTarget();
}

void GLDrawingSurface::processQueuedCommands() {
    // Each pass runs at least one command; a flush adds its clean-up.
    for (size_t passes = 2 * m_queue.size() + 2; !m_queue.empty() && passes > 0; --passes) processCommands();
}

void GLDrawingSurface::commandMoveTo(const GLSurfaceCommand& cmd) {
    m_penX = cmd.x;
    m_penY = cmd.y;
}

void GLDrawingSurface::commandLineTo(const GLSurfaceCommand& cmd) {
    m_lastShape = cmd;
    // The brush image has a point of margin around its disc.
    m_lineMesh->updateVertices(m_penX, m_penY, cmd.x, cmd.y, cmd.size + 2);
    addToBatch(m_lineMesh.get());
    // The pen ends where the line does, so the next line continues from there without a move. Dots
    // and rectangles leave the pen alone.
    m_penX = cmd.x;
    m_penY = cmd.y;
}

void GLDrawingSurface::commandDrawCircle(const GLSurfaceCommand& cmd) {
    m_lastShape = cmd;
    // The 2 added to the size is the same brush margin as for lines: a dot of size 10 gets a quad
    // of 12.
    m_quadMesh->updateVerticesCentered(cmd.x, cmd.y, cmd.size + 2);
    addToBatch(m_quadMesh.get());
}

void GLDrawingSurface::commandDrawRect(const GLSurfaceCommand& cmd) {
    m_lastShape = cmd;
    const bool framed = cmd.texture && cmd.texture->getIsUsingFrameRect();
    // A texture that is one frame of a larger image needs that frame's coordinates on the quad
    // before it is batched.
    if (framed) {
        const Rect& frame = cmd.texture->getNormalizedFrame();
        m_quadMesh->updateUVCoords(frame.getMinX(), frame.getMinY(), frame.getMaxX(), frame.getMaxY());
    }
    m_quadMesh->updateVertices(cmd.x, cmd.y, cmd.width, cmd.height, cmd.rotation);
    addToBatch(m_quadMesh.get());
    // The quad is shared with dots, which do not set texture coordinates, so the whole-image range
    // is put back at once.
    m_quadMesh->updateUVCoords(0, 0, 1, 1);
}

void GLDrawingSurface::commandClear(const GLSurfaceCommand& cmd) {
    // The stroke layer must be closed before the canvas is cleared. Shapes batched but not yet
    // sent are dropped, as the clear would cover them anyway.
    deactivateRenderTarget();
    m_batch.clear();
    const Color4F colour = getFloatColor(cmd);
    // Alpha is fixed at 1 whatever the command's opacity, so a cleared canvas is opaque.
    m_canvas->clear(colour.r, colour.g, colour.b, 1);
    m_committedCopy->clear(colour.r, colour.g, colour.b, 1);
    clearStrokeLayer();
}

void GLDrawingSurface::commandFlush(const GLSurfaceCommand&) {
    compositeStrokeLayer();
}

void GLDrawingSurface::compositeStrokeLayer() {
    // The order matters: the last shapes must reach the layer and the layer must be closed before
    // it is drawn into both pictures, and only then may it be cleared. All of it is queued render
    // work, so it runs in this same order.
    InvokedrawBatched();
    deactivateRenderTarget();
    m_blendEquation = GL_FUNC_ADD;
    setGLEnable(kBlendBit);
    drawInto(m_canvas, m_strokeLayer);
    drawInto(m_committedCopy, m_strokeLayer);
    GLSurfaceCommand cleanup;
    cleanup.kind = GLSurfaceCommand::Cleanup;
    addCommand(cleanup);
    clearStrokeLayer();
}

void GLDrawingSurface::commandCleanupTexs(const GLSurfaceCommand&) {
    // Re-adding the layer makes it the last child, above the canvas.
    m_strokeLayer->retain();
    // The retain above keeps the layer alive here, where its parent gives up its reference.
    // Passing false leaves the node's actions and callbacks in place.
    m_strokeLayer->removeFromParentAndCleanup(false);
    addChild(m_strokeLayer);
    m_strokeLayer->release();
    clearStrokeLayer();
    m_strokeLayer->setPosition(m_centre);
    m_strokeLayer->setScaleY(-1);
}

// The layer is cleared in a render step of its own, like the composites: its render texture's
// begin and end are left to the batches of textured shapes, at most once a frame.
void GLDrawingSurface::clearStrokeLayer() {
    if (!m_strokeLayer) return;
    // Texture names are read now, so the queued work needs only the names and not the layer node.
    std::vector<GLuint> textures{m_strokeLayer->getSprite()->getTexture()->getName()};
    // A double-buffered layer has a second texture, and both have to be emptied or old strokes
    // would remain in one of them.
    if (auto* doubleBuffer = dynamic_cast<RenderTextureDoubleBuffer*>(m_strokeLayer)) {
        textures.push_back(doubleBuffer->getBackBuffer()->getName());
    }
    queueRenderWork([this, textures]() {
        for (GLuint texture : textures) clearTexture(texture);
    });
}

// A picture drawn into a render texture with a render command of its own, which binds the target
// for this draw alone. Any number of these run in a frame in the order they were queued, whatever
// else begins and ends the same render textures, and no node's draw command is shared with the
// scene's visit, which would place the picture where the node sits on screen. The stroke layer's
// rows run from the top of the canvas, the other pictures' from the bottom.
void GLDrawingSurface::drawInto(RenderTexture* target, RenderTexture* source, int top, int bottom) {
    if (!target || !source) return;
    // Everything the draw needs is copied into this value, so the render work does not read the
    // render textures later.
    TextureDraw draw;
    Texture2D* into = target->getSprite()->getTexture();
    Texture2D* from = source->getSprite()->getTexture();
    draw.target = into->getName();
    draw.width = static_cast<int>(into->getContentSizeInPixels().width);
    draw.height = static_cast<int>(into->getContentSizeInPixels().height);
    draw.source = from->getName();
    // The picture may fill only part of its texture; these are the texture coordinates where it
    // ends.
    draw.maxS = from->getMaxS();
    draw.maxT = from->getMaxT();
    draw.flipped = source == m_strokeLayer;
    draw.blend = source->getSprite()->getBlendFunc();
    // A band limits the draw only for the stroke layer. Its rows count from the top while the
    // scissor counts from the bottom: on a target 640 high, rows 100 to 150 give a first row of
    // 490 and a count of 50.
    if (draw.flipped && top < bottom) {
        draw.firstRow = std::max(draw.height - bottom, 0);
        draw.rowCount = bottom - top;
    }
    queueRenderWork([this, draw]() { runTextureDraw(draw); });
}

// Attaches the texture to one framebuffer shared by all clears and composites, made on first use.
// It returns the framebuffer bound before, which the caller must bind again when done.
GLuint GLDrawingSurface::bindScratchTarget(GLuint texture) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    if (!m_scratchFramebuffer) glGenFramebuffers(1, &m_scratchFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_scratchFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return static_cast<GLuint>(previous);
}

void GLDrawingSurface::clearTexture(GLuint texture) {
    const GLuint previous = bindScratchTarget(texture);
    GLfloat old[4] = {};
    // The clear colour is global GL state, so it is read and put back, or later clears elsewhere
    // would use transparent black.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, old);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(old[0], old[1], old[2], old[3]);
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
}

void GLDrawingSurface::runTextureDraw(const TextureDraw& draw) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLuint previous = bindScratchTarget(draw.target);
    glViewport(0, 0, draw.width, draw.height);
    GLProgram* program = m_shaders->getProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE);
    program->use();
    Director* director = Director::getInstance();
    // The built-in uniforms multiply in the director's current projection. An identity there lets
    // the corners below be given directly in clip space, from -1 to 1, so the quad fills the
    // target.
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    GL::bindTexture2DN(0, draw.source);
    GL::blendFunc(draw.blend.src, draw.blend.dst);
    // Row 0 of an ordinary picture goes to the bottom of the target. Row 0 of the stroke layer is
    // its top, so swapping the two coordinates puts it at the top of the canvas.
    const GLfloat top = draw.flipped ? 0 : draw.maxT;
    const GLfloat bottom = draw.flipped ? draw.maxT : 0;
    const GLfloat vertices[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    const GLfloat coords[] = {0, bottom, draw.maxS, bottom, 0, top, draw.maxS, top};
    // The vertices are plain arrays in memory. With a vertex array or buffer still bound, GL would
    // take the pointers below as offsets into that buffer.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, coords);
    // Scissor state is saved because a clipping node may have set it. It is switched off for a
    // full draw, so that such a clip does not cut the picture.
    const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    if (draw.rowCount > 0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, draw.firstRow, draw.width, draw.rowCount);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glScissor(box[0], box[1], box[2], box[3]);
    scissored ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
    // Framebuffer and viewport go back as they were, since the renderer's next commands expect to
    // draw where they drew before.
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// --- Batches of textured shapes ---

void GLDrawingSurface::addToBatch(const KDMesh* mesh) {
    // A new batch starts when there is none or when the last one cannot take this shape; earlier
    // batches are not looked at again, which keeps shapes in drawing order.
    if (m_batch.empty() || !m_batch.back()->canAdd(mesh)) {
        KDBatchedMesh* batched = m_meshManager->getMesh();
        batched->clear();
        m_batch.push_back(batched);
    }
    m_batch.back()->addMesh(mesh);
}

bool GLDrawingSurface::hasBatchedShapes() const {
    return std::any_of(m_batch.begin(), m_batch.end(),
                       [](KDBatchedMesh* mesh) { return mesh->getMeshCount() > 0; });
}

void GLDrawingSurface::InvokedrawBatched() {
    if (!hasBatchedShapes()) return;
    // The layer is begun once and stays open over several batches. Each begin needs the matching
    // end in deactivateRenderTarget, and the flag keeps the two paired.
    if (!m_targetActive) {
        m_strokeLayer->begin();
        m_targetActive = true;
    }
    // The render command keeps its own copy: the batch starts afresh for the next shapes.
    queueRenderWork([this, meshes = m_batch, shape = m_lastShape]() { drawBatched(meshes, shape); });
    // The copy holds pointers, not the meshes themselves, so a mesh handed over must keep its
    // content until the renderer has drawn it.
    m_batch.clear();
}

void GLDrawingSurface::queueRenderWork(std::function<void()> work) {
    // Work takes the stroke layer's global order so that it sorts with the layer in the renderer,
    // or 0 while there is no layer.
    m_renderWork->add(m_strokeLayer ? m_strokeLayer->getGlobalZOrder() : 0, std::move(work));
}

void GLDrawingSurface::drawBatched(const std::vector<KDBatchedMesh*>& meshes, const GLSurfaceCommand& shape) {
    // One shape supplies the kind, colour and texture for all the meshes passed in. Empty meshes
    // are skipped, and a kind other than rectangle, dot or line draws nothing.
    for (KDBatchedMesh* mesh : meshes) {
        if (mesh->getMeshCount() == 0) continue;
        switch (shape.kind) {
            case GLSurfaceCommand::Rectangle:
                if (!shape.textured) {
                    internalDrawRectSolid(shape, mesh);
                } else if (shape.tinted) {
                    internalDrawRectTintedFilled(shape, mesh);
                } else {
                    internalDrawRectFilled(shape, mesh);
                }
                break;
            case GLSurfaceCommand::Dot:
                shape.textured ? internalDrawCircleFilled(shape, mesh) : internalDrawCircleSolid(shape, mesh);
                break;
            case GLSurfaceCommand::Line:
                shape.textured ? internalDrawLineFilled(shape, mesh) : internalDrawLineSolid(shape, mesh);
                break;
            default:
                break;
        }
    }
}

void GLDrawingSurface::deactivateRenderTarget() {
    if (!m_targetActive) return;
    m_targetActive = false;
    m_strokeLayer->end();
}

// Shapes are given in surface coordinates, which the stroke layer's projection maps onto its texture.
void GLDrawingSurface::internalDrawRectSolid(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh) {
    GLProgram* program = m_shaders->getProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    program->use();
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    const Color4F colour = getFloatColor(cmd);
    program->setUniformLocationWith4f(m_shaders->getUniforms(KDShaderManager::PositionUColor).color, colour.r,
                                      colour.g, colour.b, colour.a);
    glBlendEquation(GL_FUNC_ADD);
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mesh->draw();
}

void GLDrawingSurface::internalDrawRectFilled(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh) {
    GLProgram* program = m_shaders->getProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE);
    program->use();
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    Texture2D* texture = m_textureManager->getTextureAdaptor(cmd.texture);
    // When there is no texture, name 0 is bound, so the draw does not run with one left from an
    // earlier shape.
    GL::bindTexture2DN(0, texture ? texture->getName() : 0);
    glBlendEquation(GL_FUNC_ADD);
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mesh->drawTextured();
}

void GLDrawingSurface::drawBrushShape(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh) {
    GLProgram* program = m_shaders->getProgram(KDShaderManager::kTextureAlphaTest);
    program->use();
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    const Color4F colour = getFloatColor(cmd);
    const ShaderUniformLocations& uniforms = m_shaders->getUniforms(KDShaderManager::TextureAlphaTest);
    program->setUniformLocationWith4f(uniforms.color, colour.r, colour.g, colour.b, colour.a);
    program->setUniformLocationWith1i(uniforms.texture, 0);
    // The brush image is chosen by whole size while the mesh keeps the fraction: a size of 12.7
    // uses brush 12 on geometry 14.7 wide.
    Texture2D* brush = m_brushTextures->getBrushTexture(static_cast<int>(cmd.size));
    GL::bindTexture2DN(0, brush ? brush->getName() : 0);
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mesh->drawTextured();
}

void GLDrawingSurface::internalDrawLineSolid(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh) {
    drawBrushShape(cmd, mesh);
}

void GLDrawingSurface::internalDrawCircleSolid(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh) {
    drawBrushShape(cmd, mesh);
}

void GLDrawingSurface::internalDrawLineFilled(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh) {
    // Here a textured line is drawn like a textured rectangle, without brush or tool colour.
    // Subclasses can override this and the dot version below.
    internalDrawRectFilled(cmd, mesh);
}

void GLDrawingSurface::internalDrawCircleFilled(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh) {
    internalDrawRectFilled(cmd, mesh);
}

void GLDrawingSurface::internalDrawRectTintedFilled(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh) {
    // Uses the brush shader with the shape's own texture in place of a brush image, which is how
    // the tool colour reaches it.
    GLProgram* program = m_shaders->getProgram(KDShaderManager::kTextureAlphaTest);
    program->use();
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    const Color4F colour = getFloatColor(cmd);
    const ShaderUniformLocations& uniforms = m_shaders->getUniforms(KDShaderManager::TextureAlphaTest);
    program->setUniformLocationWith4f(uniforms.color, colour.r, colour.g, colour.b, colour.a);
    Texture2D* texture = m_textureManager->getTextureAdaptor(cmd.texture);
    GL::bindTexture2DN(0, texture ? texture->getName() : 0);
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mesh->drawTextured();
}

RenderTexture* GLDrawingSurface::createTransparentLayer(int w, int h, Texture2D::PixelFormat format) {
    // A subclass can supply another kind of render texture here; clearStrokeLayer checks for the
    // double-buffered one.
    return RenderTexture::create(w, h, format);
}

// --- GL state ---

void GLDrawingSurface::setGLEnable(int bit) {
    // The member remembers what was last set through this pair, so GL is called only on a change.
    // Blending switched elsewhere is not noticed.
    if (bit != kBlendBit || (m_enabledBits & kBlendBit)) return;
    m_enabledBits |= kBlendBit;
    glEnable(GL_BLEND);
}

void GLDrawingSurface::setGLDisable(int bit) {
    if (bit != kBlendBit || !(m_enabledBits & kBlendBit)) return;
    m_enabledBits &= ~static_cast<unsigned>(kBlendBit);
    glDisable(GL_BLEND);
}

Color4F GLDrawingSurface::getFloatColor(const GLSurfaceCommand& cmd) {
    // The colour is packed as 5, 6 and 5 bits. Each part is moved to the top of a byte and the low
    // bits stay zero, so 0xFFFF gives 248, 252 and 248, or about 0.973, 0.988 and 0.973.
    const unsigned c = cmd.color;
    return Color4F(static_cast<float>((c >> 8) & 0xF8) / 255.0f, static_cast<float>((c >> 3) & 0xFC) / 255.0f,
                   static_cast<float>((c << 3) & 0xF8) / 255.0f, cmd.opacity);
}

// --- Undo screens, export, coverage ---

// Render commands of this frame may still point into the screens: they go with the frame's pool.
void GLDrawingSurface::clearScreens() {
    // Balances the retain in makeScreenTexture while putting off the actual release.
    for (RenderTexture* screen : m_savedScreens) screen->autorelease();
    m_savedScreens.clear();
}

// The render textures being replaced may have clears, saves and draws queued for this frame.
void GLDrawingSurface::keepUntilFrameEnds() {
    for (Node* child : getChildren()) {
        // Retain followed by autorelease holds each child until the pool is drained, even if its
        // parent lets go of it before then.
        child->retain();
        child->autorelease();
    }
}

RenderTexture* GLDrawingSurface::makeScreenTexture() {
    RenderTexture* screen = RenderTexture::create(
        static_cast<int>(m_size.width), static_cast<int>(m_size.height), Texture2D::PixelFormat::RGBA8888);
    if (!screen) return nullptr;
    // The caller owns this reference and hands it on through m_savedScreens, where clearScreens
    // gives it up. A failed creation returns null with nothing to release.
    screen->retain();
    screen->setPosition(m_centre);
    // Without blending a restored screen overwrites the canvas completely, so no trace of the
    // undone stroke shows through.
    screen->getSprite()->setBlendFunc(BlendFunc::DISABLE);
    return screen;
}

void GLDrawingSurface::commandRestoreScreen() {
    applyScreenAtIndex(getScreenTextureIndex());
}

int GLDrawingSurface::getScreenTextureIndex() {
    // Steps back between two slots. The extra 2 is needed because a C++ remainder can be negative:
    // index 0 gives -1, then 1, and index 1 gives 0.
    return ((m_screenIndex - 1) % 2 + 2) % 2;
}

void GLDrawingSurface::applyScreenAtIndex(int index) {
    // With no screen saved in that slot the undo does nothing, and the index stays where it was.
    if (index < 0 || index >= static_cast<int>(m_savedScreens.size())) return;
    m_screenIndex = index;
    // Both pictures are restored, as every composite goes to both and they must stay alike.
    drawInto(m_canvas, m_savedScreens[index]);
    drawInto(m_committedCopy, m_savedScreens[index]);
}

bool GLDrawingSurface::saveSurfaceToFile(std::string path) {
    // Runs one pass of waiting commands before the save is requested, so that pass's drawing is
    // queued ahead of it.
    processCommands();
    RenderWorkQueue* work = m_renderWork;
    return m_canvas->saveToFile(path, false,
                                [this, work](RenderTexture*, const std::string& fullPath, bool written) {
                                    // The completion comes later, when the surface may be gone.
                                    // The destructor cancels the queue, so this test keeps the
                                    // call from reaching a destroyed surface.
                                    if (!work->isCancelled()) onSurfaceSaved(fullPath, written);
                                });
}

void GLDrawingSurface::onSurfaceSaved(const std::string& fullPath, bool written) {
    // Only the part after the last slash is compared; a path without a slash is used whole.
    const size_t slash = fullPath.find_last_of('/');
    const std::string name = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
    const bool share = std::any_of(std::begin(kShareFiles), std::end(kShareFiles),
                                   [&name](const char* file) { return name == file; });
    if (!share) {
        if (written && KDFileUtils::havePermissions)
            KDFileUtils::GetInstance()->saveImageToPhonePicturesDirectory(name, true);
        return;
    }
    if (!written) {
        // No picture to post: the screen waiting for the share hears at once, from the scheduler,
        // outside the renderer that runs this completion.
        Director::getInstance()->getScheduler()->performFunctionInCocosThread(
            []() { __NotificationCenter::getInstance()->postNotification(kSaveForShareSuccess); });
        return;
    }
    // The dialog answers later through onShareText, so the path is kept until then, and the flag
    // tells that answer from text events sent for other reasons.
    m_sharePending = true;
    m_sharePath = fullPath;
    LocalizationManager* texts = LocalizationManager::GetInstance();
    const std::string title = texts->GetLanguageString("share_feature.facebook_title");
    const std::string ok = texts->GetLanguageString("form_prompt_ok");
    const std::string cancel = texts->GetLanguageString("form_prompt_cancel");
    InputDialogManager::GetInstance()->ShowInputDialog(title.c_str(), "", "#sketchara", ok.c_str(),
                                                       cancel.c_str(), true);
}

void GLDrawingSurface::onShareText(MessageSendEvent* event) {
    if (m_sharePending && event != nullptr) {
        // Cleared before posting, so one saved picture is shared at most once.
        m_sharePending = false;
        // An empty text is the dialog's cancel: nothing is posted.
        if (!event->text.empty()) FacebookImpl::GetInstance()->SharePhoto(event->text, m_sharePath, nullptr);
    }
    // Sent after a post and after a cancel alike, so the waiting screen hears in both cases.
    __NotificationCenter::getInstance()->postNotification(kSaveForShareSuccess);
}

void GLDrawingSurface::wipeLeftOfLine(const Vec2&, const Vec2&) {
    // Neither point is used: the whole surface turns white, not one side of a line. Waiting
    // commands get a pass first, so what they draw is wiped as well. Saved undo screens are left
    // alone.
    processCommands();
    m_canvas->clear(1, 1, 1, 1);
    m_committedCopy->clear(1, 1, 1, 1);
    clearStrokeLayer();
}

void GLDrawingSurface::renderPending() {
    Renderer* renderer = Director::getInstance()->getRenderer();
    // Draws the queued render work now instead of at the end of the frame. It does nothing when
    // called from inside the renderer, which must not be entered twice.
    if (!renderer->isRendering()) renderer->render();
}

float GLDrawingSurface::getColorCoverage(int colour) {
    if (!m_canvas) return 0;
    // The composites and clears queued so far must reach the canvas before its pixels are read.
    // Commands still in the drawing queue are not run and do not count.
    renderPending();
    Image* image = m_canvas->newImage(false);
    if (!image) return 0;
    const size_t count = static_cast<size_t>(image->getWidth()) * static_cast<size_t>(image->getHeight());
    const unsigned char* p = image->getData();
    size_t matching = 0;
    // The colour is given as red, green, blue, alpha from the highest byte down, so opaque red is
    // 0xFF0000FF. That is negative as an int, hence the unsigned type for the comparison.
    const auto wanted = static_cast<uint32_t>(colour);
    for (size_t i = 0; i < count; ++i, p += 4) {
        const uint32_t value = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
        // Only exact matches count, so the blended pixels along a stroke's edge are left out.
        if (value == wanted) ++matching;
    }
    // newImage hands over ownership, so the image has to be released here.
    image->release();
    // The result is a share from 0 to 1: 153600 matching pixels on a 960 x 640 canvas give 0.25.
    // An image without pixels gives 0 instead of a division by zero.
    return count ? static_cast<float>(static_cast<double>(matching) / static_cast<double>(count)) : 0.0f;
}

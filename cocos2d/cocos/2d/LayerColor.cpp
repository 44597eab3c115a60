/*
 * Paints a rectangle of one colour by queuing a custom draw command. Initialisation stores the
 * colour, fills the four corner colours through updateColor and places the corners through
 * setContentSize. On each visit draw queues the command and projects the corners through the
 * node's transform, and the renderer later runs onDraw, which sends both arrays to OpenGL.
 * Subclasses change the look by overriding updateColor and writing their own corner colours.
 */
#include "2d/LayerColor.h"

#include <cstdio>
#include <new>

#include "base/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

NS_CC_BEGIN

LayerColor* LayerColor::create() {
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new (std::nothrow) LayerColor();
    if (!layer) return nullptr;
    // The result is not checked because this version returns true in every case.
    layer->initWithColor(color, width, height);
    layer->autorelease();
    return layer;
}

LayerColor* LayerColor::create(const Color4B& color) {
    auto* layer = new (std::nothrow) LayerColor();
    if (!layer) return nullptr;
    layer->initWithColor(color);
    layer->autorelease();
    return layer;
}

LayerColor::LayerColor() : _blendFunc(BlendFunc::ALPHA_PREMULTIPLIED) {}

std::string LayerColor::getDescription() const {
    char buffer[48];
    snprintf(buffer, sizeof(buffer), "<LayerColor | Tag = %d>", _tag);
    return buffer;
}

bool LayerColor::init() {
    const Size& window = _director->getWinSize();
    // Alpha 0 makes the default layer invisible until it is given an opacity.
    initWithColor(Color4B(0, 0, 0, 0), window.width, window.height);
    return true;
}

bool LayerColor::initWithColor(const Color4B& color) {
    const Size& window = _director->getWinSize();
    initWithColor(color, window.width, window.height);
    return true;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    Layer::init();
    // Replaces the constructor's premultiplied setting, because updateColor writes colours that
    // are not multiplied by their alpha.
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    _displayedColor = _realColor = Color3B(color.r, color.g, color.b);
    _displayedOpacity = _realOpacity = color.a;
    // The order matters: setContentSize writes only the coordinates that depend on the size, so
    // the zeros must be in place before it. Clearing afterwards would shrink the rectangle to a
    // point.
    for (Vec2& vertex : _squareVertices) vertex = Vec2::ZERO;
    // Virtual, so a subclass's version runs here and must find its own fields already set.
    updateColor();
    setContentSize(Size(width, height));
    // Positions arrive already transformed: the program applies only the projection.
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
    return true;
}

void LayerColor::setContentSize(const Size& size) {
    // For a size of 200 by 100 the corners become (0,0), (200,0), (0,100) and (200,100). Corner 0
    // stays at the origin.
    _squareVertices[1].x = size.width;
    _squareVertices[2].y = size.height;
    _squareVertices[3].x = size.width;
    _squareVertices[3].y = size.height;
    Layer::setContentSize(size);
}

void LayerColor::updateColor() {
    // Bytes are scaled to the 0 to 1 range, so 255 gives 1 and 51 gives 0.2.
    const Color4F color(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                        _displayedOpacity / 255.0f);
    for (Color4F& corner : _squareColors) corner = color;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    _customCommand.init(_globalZOrder, transform, flags);
    // The lambda copies the transform, since the reference may be gone when the renderer runs it.
    // It keeps a bare this, and the command is a member, so the layer must live until the queue
    // has been drawn.
    _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);

    // Transformed now, during the visit, so the command draws the corners of the frame that queued it.
    for (int i = 0; i < 4; ++i) {
        Vec4 position(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1);
        Vec4 transformed;
        transform.transformVector(position, &transformed);
        // With an affine transform w is 1 and the division changes nothing; it matters when the
        // matrix carries perspective.
        _noMVPVertices[i] =
            Vec3(transformed.x / transformed.w, transformed.y / transformed.w, transformed.z / transformed.w);
    }
}

void LayerColor::onDraw(const Mat4& transform, uint32_t flags) {
    CC_UNUSED_PARAM(flags);
    GLProgram* program = getGLProgram();
    program->use();
    program->setUniformsForBuiltins(transform);

    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    // With no buffer bound, the pointers below are read as client memory. With another buffer
    // still bound they would be taken as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _noMVPVertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, _squareColors);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    // The strip forms the triangles 0-1-2 and 1-2-3, which together cover the rectangle; this
    // relies on the corner order set in setContentSize.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    Renderer* renderer = _director->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(4);
}

NS_CC_END

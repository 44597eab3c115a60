/*
 * Draws nodes into a texture through an off-screen framebuffer and shows that texture with a
 * sprite. begin() pushes the matrix stacks and opens a renderer group, and end() closes both, so
 * commands queued in between land in that group. The GL work sits in callbacks that the renderer
 * runs later: onBegin() binds the framebuffer, the clears and the content follow, and onEnd()
 * restores the earlier framebuffer and matrices. The two halves share member fields, which hold
 * the matrices, the clear values and the commands themselves. Each begin() needs its end().
 */
#include "2d/RenderTexture.h"

#include <GLES2/gl2ext.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "2d/Camera.h"
#include "2d/Sprite.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Utils.h"
#include "platform/FileUtils.h"
#include "renderer/Renderer.h"

NS_CC_BEGIN

namespace {

const char* const kQcomExtension = "GL_QCOM";

bool hasQcom() { return Configuration::getInstance()->checkForGLExtension(kQcomExtension); }

// A zero-filled texture of the given pixel size; 4 bytes per pixel whatever the format.
Texture2D* newBlankTexture(Texture2D::PixelFormat format, int texW, int texH, int w, int h) {
    void* data = calloc(static_cast<size_t>(texW) * static_cast<size_t>(texH), 4);
    if (!data) return nullptr;
    auto* texture = new (std::nothrow) Texture2D();
    const bool ok = texture &&
                    texture->initWithData(data, static_cast<ssize_t>(texW) * texH * 4, format, texW, texH,
                                          Size(static_cast<float>(w), static_cast<float>(h)));
    free(data);
    if (!ok) CC_SAFE_RELEASE_NULL(texture);
    return texture;
}

// Returns the extension with its dot, in lower case: "shots/A.PNG" gives ".png". A dot before the
// last slash belongs to a folder, so "v1.2/photo", with its dot at 2 and its slash at 4, gives an
// empty string.
std::string lowerExtension(const std::string& fileName) {
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = fileName.substr(dot);
    for (char& c : extension) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return extension;
}

// Saves GL's clear value of one buffer, sets another, and puts the old one back when it goes.
class ClearColorScope {
public:
    explicit ClearColorScope(const Color4F& color) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, _old);
        glClearColor(color.r, color.g, color.b, color.a);
    }
    ~ClearColorScope() { glClearColor(_old[0], _old[1], _old[2], _old[3]); }

private:
    GLfloat _old[4] = {};
};

class ClearDepthScope {
public:
    explicit ClearDepthScope(float depth) {
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &_old);
        glClearDepthf(depth);
    }
    ~ClearDepthScope() { glClearDepthf(_old); }

private:
    GLfloat _old = 0;
};

class ClearStencilScope {
public:
    explicit ClearStencilScope(int stencil) {
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &_old);
        glClearStencil(stencil);
    }
    ~ClearStencilScope() { glClearStencil(_old); }

private:
    GLint _old = 0;
};

}  // namespace

// Passes 0 as the depth and stencil format, so a node made here has a colour texture alone.
RenderTexture* RenderTexture::create(int w, int h, Texture2D::PixelFormat format) {
    auto* node = new (std::nothrow) RenderTexture();
    if (node && node->initWithWidthAndHeight(w, h, format, 0)) {
        node->autorelease();
        return node;
    }
    CC_SAFE_DELETE(node);
    return nullptr;
}

RenderTexture* RenderTexture::create(int w, int h) { return create(w, h, Texture2D::PixelFormat::RGBA8888); }

RenderTexture::RenderTexture() = default;

// _texture is not released here: after init the sprite's reference keeps it alive. Zero handles
// mark GL objects that were never made, as after an init that returned early.
RenderTexture::~RenderTexture() {
    CC_SAFE_RELEASE(_sprite);
    CC_SAFE_RELEASE(_textureCopy);
    if (_FBO) glDeleteFramebuffers(1, &_FBO);
    if (_depthRenderBuffer) glDeleteRenderbuffers(1, &_depthRenderBuffer);
}

bool RenderTexture::initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format) {
    return initWithWidthAndHeight(w, h, format, 0);
}

bool RenderTexture::initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format,
                                           GLuint depthStencilFormat) {
    // Sizes come in as points and become pixels below. For 100 by 60 at a scale factor of 2, the
    // rects stay 100 by 60 while w and h, and with them the viewport, become 200 by 120.
    if (w <= 0 || h <= 0) return false;
    _rtTextureRect = Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
    _fullRect = _rtTextureRect;
    const float scale = _director->getContentScaleFactor();
    w = static_cast<int>(static_cast<float>(w) * scale);
    h = static_cast<int>(static_cast<float>(h) * scale);
    _fullviewPort = Rect(0, 0, static_cast<float>(w), static_cast<float>(h));

    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    int texW = w;
    int texH = h;
    // Without support for other sizes, each side grows to the next power of two: 200 by 120 needs
    // a 256 by 128 texture. w and h still go in as the content size, so the padding stays out of
    // the sprite's rect.
    if (!Configuration::getInstance()->supportsNPOT()) {
        texW = ccNextPOT(w);
        texH = ccNextPOT(h);
    }
    // Refused before the pixel buffer is allocated: GL could not make such a texture anyway.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (texW <= 0 || texH <= 0 || texW > maxSize || texH > maxSize) return false;

    _pixelFormat = format;
    _texture = newBlankTexture(format, texW, texH, w, h);
    if (!_texture) return false;

    GLint oldRBO = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRBO);
    if (hasQcom()) {
        _textureCopy = newBlankTexture(format, texW, texH, w, h);
        if (!_textureCopy) {
            // _texture still has the reference from new and the destructor does not release it, so
            // this exit must.
            CC_SAFE_RELEASE_NULL(_texture);
            return false;
        }
    }

    glGenFramebuffers(1, &_FBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
    // With format 0 no renderbuffer is attached, and GL ignores clears of a depth or stencil
    // buffer that is absent.
    if (depthStencilFormat != 0) {
        glGenRenderbuffers(1, &_depthRenderBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, _depthRenderBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, texW, texH);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBuffer);
        if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      _depthRenderBuffer);
        }
    }
    _texture->setAliasTexParameters();

    // The sprite retains the texture, so the reference from new can be dropped right after. From
    // here _texture is a plain pointer that the sprite's reference keeps valid; releasing before
    // the sprite exists would destroy the texture.
    setSprite(Sprite::createWithTexture(_texture));
    _texture->release();
    // GL's first framebuffer row is the bottom one, whereas the sprite's texture coordinates count
    // from the top of an image; without the flip the picture would stand on its head.
    _sprite->setFlippedY(true);
    // Creating the sprite chose blending from the texture's premultiplied flag. These calls come
    // afterwards so that the choice made here stands.
    _sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    _sprite->setOpacityModifyRGB(true);

    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRBO));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    _autoDraw = false;
    addChild(_sprite);
    return true;
}

// Retaining first keeps the sprite alive when the same one is passed again. The child list is not
// touched; init calls addChild() itself.
void RenderTexture::setSprite(Sprite* sprite) {
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(_sprite);
    _sprite = sprite;
}

// Maps the whole window onto the texture: a point of the window lands on the same pixel of the
// texture.
void RenderTexture::applyWindowProjection() {
    _director->setProjection(_director->getProjection());
    const Size texSize = _texture->getContentSizeInPixels();
    const Size winSize = _director->getWinSizeInPixels();
    const float widthRatio = texSize.width / winSize.width;
    const float heightRatio = texSize.height / winSize.height;
    Mat4 orthoMatrix;
    // For a 512 pixel texture in a 1024 pixel window the ratio is 0.5, and the orthographic matrix
    // from -0.5 to 0.5 scales x by 2 / (0.5 + 0.5) = 2, which makes up for a viewport half as
    // wide.
    Mat4::createOrthographicOffCenter(-widthRatio, widthRatio, -heightRatio, heightRatio, -1, 1, &orthoMatrix);
    _director->multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, orthoMatrix);
}

// Records the matrices and queues the start of the pass. Both stacks are copied before the window
// projection goes on, because onBegin() loads the copies at render time, when the stacks may hold
// other values, and applies that projection itself.
void RenderTexture::begin() {
    _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    _projectionMatrix = _director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _transformMatrix = _director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    if (!_keepMatrix) applyWindowProjection();

    Renderer* renderer = _director->getRenderer();
    _groupCommand.init(_globalZOrder);
    // The group joins the current queue first and is then opened. What is added from here to
    // popGroup() goes into the group, and so runs as one block at the group's place in the outer
    // queue.
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beginCommand.init(_globalZOrder);
    // The callback keeps a bare this, and the renderer gets the address of a member, so the node
    // has to stay alive until the frame is rendered.
    _beginCommand.func = [this]() { onBegin(); };
    renderer->addCommand(&_beginCommand);
}

void RenderTexture::end() {
    Renderer* renderer = _director->getRenderer();
    _endCommand.init(_globalZOrder);
    _endCommand.func = [this]() { onEnd(); };
    // Queued before popGroup(), so that the framebuffer is restored inside the group and not from
    // the outer queue.
    renderer->addCommand(&_endCommand);
    renderer->popGroup();
    _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
}

void RenderTexture::onBegin() {
    _oldProjMatrix = _director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, _projectionMatrix);
    _oldTransMatrix = _director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _transformMatrix);
    if (!_keepMatrix) applyWindowProjection();

    // Pixels per point, 2 in the case of 100 points and 200 pixels. After init the two rects are
    // equal, so x and y are 0 and the viewport covers the content size.
    const float widthRatio = _fullviewPort.size.width / _fullRect.size.width;
    const float heightRatio = _fullviewPort.size.height / _fullRect.size.height;
    const float x = (_fullRect.origin.x - _rtTextureRect.origin.x) * widthRatio;
    const float y = (_fullRect.origin.y - _rtTextureRect.origin.y) * heightRatio;
    glViewport(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(_fullviewPort.size.width),
               static_cast<GLsizei>(_fullviewPort.size.height));

    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    clearQcomCopy();
}

// Some drivers want a cleared framebuffer before drawing starts; clearing it with the copy attached
// leaves the texture's content as it is.
void RenderTexture::clearQcomCopy() {
    // Attachments change on the bound framebuffer, so callers bind _FBO first.
    if (!_textureCopy || !hasQcom()) return;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _textureCopy->getName(), 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
}

void RenderTexture::onEnd() {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    _director->setViewport();
    const experimental::Viewport& viewport = Camera::getDefaultViewport();
    glViewport(static_cast<GLint>(viewport._left), static_cast<GLint>(viewport._bottom),
               static_cast<GLsizei>(viewport._width), static_cast<GLsizei>(viewport._height));
    _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, _oldProjMatrix);
    _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _oldTransMatrix);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a, 0, 0, GL_COLOR_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
    beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue) {
    beginWithClear(r, g, b, a, depthValue, stencilValue,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                   GLbitfield flags) {
    // The values stay in the node. onClear() reads them when the renderer gets there, so a change
    // later in the same frame still takes effect, and the clear queued by draw() uses them as
    // well.
    setClearColor(Color4F(r, g, b, a));
    _clearDepth = depthValue;
    _clearStencil = stencilValue;
    _clearFlags = flags;
    // begin() comes first, so that the clear is queued inside the group, after onBegin() has bound
    // the framebuffer.
    begin();
    _beginWithClearCommand.init(_globalZOrder);
    _beginWithClearCommand.func = [this]() { onClear(); };
    _director->getRenderer()->addCommand(&_beginWithClearCommand);
}

void RenderTexture::onClear() {
    // The scopes put back every clear value they changed once glClear has run.
    std::optional<ClearColorScope> color;
    std::optional<ClearDepthScope> depth;
    std::optional<ClearStencilScope> stencil;
    if (_clearFlags & GL_COLOR_BUFFER_BIT) color.emplace(_clearColor);
    if (_clearFlags & GL_DEPTH_BUFFER_BIT) depth.emplace(_clearDepth);
    if (_clearFlags & GL_STENCIL_BUFFER_BIT) stencil.emplace(_clearStencil);
    glClear(_clearFlags);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::clearDepth(float depthValue) {
    _clearDepth = depthValue;
    begin();
    _clearDepthCommand.init(_globalZOrder);
    _clearDepthCommand.func = [this]() { onClearDepth(); };
    _director->getRenderer()->addCommand(&_clearDepthCommand);
    end();
}

void RenderTexture::onClearDepth() {
    ClearDepthScope depth(_clearDepth);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void RenderTexture::clearStencil(int stencilValue) {
    ClearStencilScope stencil(stencilValue);
    glClear(GL_STENCIL_BUFFER_BIT);
}

// Visits the sprite alone; other children do not go to the screen but into the texture, through
// draw(), when _autoDraw is on.
void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    _sprite->visit(renderer, _modelViewTransform, flags);
    if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
    _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void RenderTexture::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!_autoDraw) return;
    begin();
    // _clearFlags is 0 until a caller sets it, and glClear(0) clears nothing, so the former
    // content then stays under the new.
    _clearCommand.init(_globalZOrder);
    _clearCommand.func = [this]() { onClear(); };
    renderer->addCommand(&_clearCommand);
    sortAllChildren();
    for (Node* child : _children) {
        // The sprite samples the texture that is the render target here, and reading a texture
        // while drawing into it is undefined in GL.
        if (child != _sprite) child->visit(renderer, transform, flags);
    }
    end();
}

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGBA, SaveCallback callback) {
    const std::string extension = lowerExtension(fileName);
    if (extension == ".png") return saveToFile(fileName, Image::Format::PNG, isRGBA, std::move(callback));
    if (extension == ".jpg") return saveToFile(fileName, Image::Format::JPG, false, std::move(callback));
    return false;
}

// The encoder follows the file name, not the format argument.
bool RenderTexture::saveToFile(const std::string& fileName, Image::Format /*format*/, bool isRGBA,
                               SaveCallback callback) {
    const std::string extension = lowerExtension(fileName);
    if ((extension != ".png" && extension != ".jpg") || !_texture) return false;
    // A finished save is dropped here and not in its callback, because erasing the entry there
    // would destroy the function object while it is still running.
    _saveToFileCommands.remove_if([](const PendingSave& save) { return save.done; });
    // A list keeps its elements in place, so the address given to the renderer and the reference
    // held by the callback survive the insertion and removal of other entries.
    PendingSave& save = _saveToFileCommands.emplace_back();
    const std::string fullPath = FileUtils::getInstance()->getWritablePath() + fileName;
    save.command.init(_globalZOrder);
    save.command.func = [this, &save, fullPath, isRGBA, callback = std::move(callback)]() {
        onSaveToFile(fullPath, isRGBA, callback);
        save.done = true;
    };
    _director->getRenderer()->addCommand(&save.command);
    return true;
}

// Runs from the queue, so the callback is told the result during rendering. It also fires, with
// false, when no image could be made.
void RenderTexture::onSaveToFile(const std::string& fullPath, bool isRGBA, const SaveCallback& callback) {
    Image* image = newImage(true);
    const bool written = image && image->saveToFile(fullPath, !isRGBA);
    if (callback) callback(this, fullPath, written);
    CC_SAFE_RELEASE(image);
}

Image* RenderTexture::newImage(bool flipImage) {
    if (!_texture) return nullptr;
    const Size size = _texture->getContentSizeInPixels();
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    auto* image = new (std::nothrow) Image();
    if (!image || width <= 0 || height <= 0) return image;

    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> read(rowBytes * static_cast<size_t>(height));
    std::vector<unsigned char> rows(read.size());

    GLint oldFBO = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    clearQcomCopy();
    // Rows are read without padding, as the offsets built from rowBytes expect.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO));

    // GL's first row is the bottom one.
    for (int row = 0; row < height; ++row) {
        // With a height of 3 and flipImage set, rows 0, 1 and 2 come from rows 2, 1 and 0.
        const int from = flipImage ? height - 1 - row : row;
        memcpy(rows.data() + row * rowBytes, read.data() + from * rowBytes, rowBytes);
    }
    image->initWithRawData(rows.data(), static_cast<ssize_t>(rows.size()), width, height, 8, false);
    return image;
}

NS_CC_END

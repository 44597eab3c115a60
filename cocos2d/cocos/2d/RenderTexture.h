#pragma once

#include <GLES2/gl2.h>

#include <functional>
#include <list>
#include <string>

#include "2d/Node.h"
#include "platform/Image.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/Texture2D.h"

NS_CC_BEGIN

class Sprite;

// A node that owns an off-screen framebuffer whose colour attachment is a texture, shown by a
// flipped sprite child. Everything visited between begin() and end() draws into the texture; like
// all drawing, the work happens later, when the renderer reaches the queued commands.
class RenderTexture : public Node {
public:
    // Told after a save ran: the full path written to and whether the file was written.
    using SaveCallback = std::function<void(RenderTexture*, const std::string& fullPath, bool succeeded)>;

    static RenderTexture* create(int w, int h, Texture2D::PixelFormat format);
    static RenderTexture* create(int w, int h);

    // False for sizes that are not positive or exceed the GL's largest texture, and when memory or
    // the texture cannot be had.
    bool initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format);
    bool initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format, GLuint depthStencilFormat);

    virtual void begin();
    virtual void beginWithClear(float r, float g, float b, float a);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    virtual void end();
    virtual void clearDepth(float depthValue);
    virtual void clearStencil(int stencilValue);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                GLbitfield flags);

    void clear(float r, float g, float b, float a);

    // Queue a save of the texture into the writable folder; the file type follows the name's
    // extension, ".png" or ".jpg" in any case (JPEG never keeps alpha). Returns false, and queues
    // nothing, for any other name or without a texture; the callback hears whether the file was
    // written.
    bool saveToFile(const std::string& fileName, bool isRGBA = true, SaveCallback callback = nullptr);
    bool saveToFile(const std::string& fileName, Image::Format format, bool isRGBA = true,
                    SaveCallback callback = nullptr);

    // The texture's pixels read back into a new image (the caller releases it); with flipImage the
    // first row is the top of the picture. Null without a texture.
    Image* newImage(bool flipImage = true);

    Sprite* getSprite() const { return _sprite; }
    void setSprite(Sprite* sprite);

    bool isAutoDraw() const { return _autoDraw; }
    void setAutoDraw(bool autoDraw) { _autoDraw = autoDraw; }
    GLbitfield getClearFlags() const { return _clearFlags; }
    void setClearFlags(GLbitfield flags) { _clearFlags = flags; }
    const Color4F& getClearColor() const { return _clearColor; }
    void setClearColor(const Color4F& color) { _clearColor = color; }
    void setKeepMatrix(bool keepMatrix) { _keepMatrix = keepMatrix; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    RenderTexture();
    ~RenderTexture() override;

    void onBegin();
    void onEnd();
    void onClear();
    void onClearDepth();
    void onSaveToFile(const std::string& fullPath, bool isRGBA, const SaveCallback& callback);
    void applyWindowProjection();
    void clearQcomCopy();

    bool _keepMatrix = false;
    Rect _rtTextureRect;
    Rect _fullRect;
    Rect _fullviewPort;
    GLuint _FBO = 0;
    GLuint _depthRenderBuffer = 0;
    GLint _oldFBO = 0;
    Texture2D* _texture = nullptr;
    Texture2D* _textureCopy = nullptr;
    Texture2D::PixelFormat _pixelFormat = Texture2D::PixelFormat::RGBA8888;
    GLbitfield _clearFlags = 0;
    Color4F _clearColor;
    float _clearDepth = 0.0f;
    int _clearStencil = 0;
    bool _autoDraw = false;
    Sprite* _sprite = nullptr;
    GroupCommand _groupCommand;
    CustomCommand _beginWithClearCommand;
    CustomCommand _clearDepthCommand;
    CustomCommand _clearCommand;
    CustomCommand _beginCommand;
    CustomCommand _endCommand;
    // One command per queued save, so several saves in one frame each write their own file; a
    // command is dropped once it has run.
    struct PendingSave {
        CustomCommand command;
        bool done = false;
    };
    std::list<PendingSave> _saveToFileCommands;
    Mat4 _oldTransMatrix;
    Mat4 _oldProjMatrix;
    Mat4 _transformMatrix;
    Mat4 _projectionMatrix;

private:
    CC_DISALLOW_COPY_AND_ASSIGN(RenderTexture);
};

NS_CC_END

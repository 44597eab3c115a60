#pragma once

#include <string>

#include "platform/PlatformMacros.h"
#include "ui/Widget.h"

NS_CC_BEGIN

namespace ui {

class Scale9Sprite;

// One image from a file or a sprite frame, drawn through a nine-slice sprite that stretches the whole
// image to the widget's size or, with nine-slice on, only its centre between the cap insets.
class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();

    virtual bool init(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);
    void loadTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    const std::string& getTextureFile() const { return _textureFile; }
    TextureResType getTextureType() const { return _imageTexType; }

    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override { return _imageTextureSize; }
    std::string getDescription() const override;
    void setGLProgram(GLProgram* glProgram) override;
    void setGLProgramState(GLProgramState* glProgramState) override;
    bool init() override;

protected:
    ImageView() = default;
    ~ImageView() override = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void setupTexture();

    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    Scale9Sprite* _imageRenderer = nullptr;
    TextureResType _imageTexType = TextureResType::LOCAL;
    Size _imageTextureSize;
    bool _imageRendererAdaptDirty = true;
    std::string _textureFile;
};

}  // namespace ui

NS_CC_END

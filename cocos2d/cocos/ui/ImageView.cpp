#include "ui/ImageView.h"

#include "2d/Sprite.h"
#include "base/ObjectFactory.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"

NS_CC_BEGIN

namespace ui {

namespace {

const ObjectFactory::TInfo s_imageViewType("ImageView", &ImageView::createInstance);

}  // namespace

ImageView* ImageView::create() {
    auto* widget = new ImageView();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

ImageView* ImageView::create(const std::string& imageFileName, TextureResType texType) {
    auto* widget = new ImageView();
    if (widget->init(imageFileName, texType)) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Ref* ImageView::createInstance() { return ImageView::create(); }

bool ImageView::init() {
    if (!Widget::init()) return false;
    _imageTexType = TextureResType::LOCAL;
    return true;
}

bool ImageView::init(const std::string& imageFileName, TextureResType texType) {
    if (!Widget::init()) return false;
    loadTexture(imageFileName, texType);
    return true;
}

std::string ImageView::getDescription() const { return "ImageView"; }

void ImageView::initRenderer() {
    _imageRenderer = Scale9Sprite::create();
    _imageRenderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    addProtectedChild(_imageRenderer, -1, -1);
}

Node* ImageView::getVirtualRenderer() { return _imageRenderer; }

void ImageView::loadTexture(const std::string& fileName, TextureResType texType) {
    if (fileName.empty()) return;
    _textureFile = fileName;
    _imageTexType = texType;
    if (texType == TextureResType::LOCAL) {
        _imageRenderer->initWithFile(fileName);
    } else {
        _imageRenderer->initWithSpriteFrameName(fileName);
    }
    if (!_ignoreSize && _customSize.equals(Size::ZERO)) _customSize = _imageRenderer->getContentSize();
    setupTexture();
}

void ImageView::setupTexture() {
    _imageTextureSize = _imageRenderer->getContentSize();
    updateChildrenDisplayedRGBA();
    updateContentSizeWithTextureSize(_imageTextureSize);
    _imageRendererAdaptDirty = true;
}

void ImageView::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled) return;
    _scale9Enabled = enabled;
    _imageRenderer->setRenderingType(enabled ? Scale9Sprite::RenderingType::SLICE
                                             : Scale9Sprite::RenderingType::SIMPLE);
    if (enabled) {
        // A nine-slice image always takes the widget's size; the old setting comes back when it ends.
        const bool ignoreBefore = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    setCapInsets(_capInsets);
    _imageRendererAdaptDirty = true;
}

void ImageView::ignoreContentAdaptWithSize(bool ignore) {
    if (_scale9Enabled && ignore) return;
    Widget::ignoreContentAdaptWithSize(ignore);
    _prevIgnoreSize = ignore;
}

void ImageView::setCapInsets(const Rect& capInsets) {
    _capInsets = Helper::restrictCapInsetRect(capInsets, _imageTextureSize);
    if (_scale9Enabled) _imageRenderer->setCapInsets(_capInsets);
}

void ImageView::onSizeChanged() {
    Widget::onSizeChanged();
    _imageRendererAdaptDirty = true;
}

void ImageView::adaptRenderers() {
    if (!_imageRendererAdaptDirty) return;
    _imageRenderer->setPreferredSize(_contentSize);
    _imageRenderer->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
    _imageRendererAdaptDirty = false;
}

void ImageView::setGLProgram(GLProgram* glProgram) {
    Widget::setGLProgram(glProgram);
    _imageRenderer->setGLProgram(glProgram);
}

void ImageView::setGLProgramState(GLProgramState* glProgramState) {
    Widget::setGLProgramState(glProgramState);
    _imageRenderer->setGLProgramState(glProgramState);
}

Widget* ImageView::createCloneInstance() { return ImageView::create(); }

void ImageView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<ImageView*>(widget);
    if (!model) return;
    _prevIgnoreSize = model->_prevIgnoreSize;
    setScale9Enabled(model->_scale9Enabled);
    if (Sprite* sprite = model->_imageRenderer->getSprite()) {
        _imageRenderer->initWithSpriteFrame(sprite->getSpriteFrame());
        setupTexture();
    }
    setCapInsets(model->_capInsets);
}

}  // namespace ui

NS_CC_END

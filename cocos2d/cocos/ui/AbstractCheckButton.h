/*
 * Declares the abstract base of check-style widgets, holding the selection state, five sprites and
 * the flags that tell which of them need refitting. A new texture or a change of size sets dirty
 * flags, and adaptRenderers() clears them once the sprites are fitted. Subclasses must supply
 * dispatchSelectChangedEvent().
 */
#pragma once

#include <string>

#include "platform/PlatformMacros.h"
#include "ui/Widget.h"

NS_CC_BEGIN

class Sprite;
class SpriteFrame;

namespace ui {

// A two-state widget of up to five images: background, background while pressed, the cross shown while
// selected, and disabled forms of the background and the cross.
class AbstractCheckButton : public Widget {
public:
    virtual bool init(const std::string& backGround, const std::string& backGroundSelected,
                      const std::string& cross, const std::string& backGroundDisabled,
                      const std::string& frontCrossDisabled, TextureResType texType = TextureResType::LOCAL);
    // setSelected() does not call this, so a selection changed from code is not reported through
    // it.
    virtual void dispatchSelectChangedEvent(bool selected) = 0;

    void loadTextures(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                      const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                      TextureResType texType = TextureResType::LOCAL);
    void loadTextureBackGround(const std::string& backGround, TextureResType type = TextureResType::LOCAL);
    void loadTextureBackGround(SpriteFrame* frame);
    void loadTextureBackGroundSelected(const std::string& name, TextureResType texType = TextureResType::LOCAL);
    void loadTextureFrontCross(const std::string& name, TextureResType texType = TextureResType::LOCAL);
    void loadTextureBackGroundDisabled(const std::string& name, TextureResType texType = TextureResType::LOCAL);
    void loadTextureFrontCrossDisabled(const std::string& name, TextureResType texType = TextureResType::LOCAL);

    // Setting the value it already has does nothing, not even refreshing the cross.
    void setSelected(bool selected);
    bool isSelected() const { return _isSelected; }

    // These pointers are null until initRenderer() has run. After that the sprites belong to the
    // widget as protected children.
    Sprite* getRendererBackground() const { return _backGroundBoxRenderer; }
    Sprite* getRendererBackgroundSelected() const { return _backGroundSelectedBoxRenderer; }
    Sprite* getRendererFrontCross() const { return _frontCrossRenderer; }
    Sprite* getRendererBackgroundDisabled() const { return _backGroundBoxDisabledRenderer; }
    Sprite* getRendererFrontCrossDisabled() const { return _frontCrossDisabledRenderer; }

    bool init() override;
    // The normal background stands for the whole widget, here and in the size below, whichever
    // sprite is showing.
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    AbstractCheckButton() = default;
    ~AbstractCheckButton() override = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;
    void copySpecialProperties(Widget* model) override;

    static void loadInto(Sprite* renderer, const std::string& name, TextureResType texType);
    void fitRenderer(Sprite* renderer, bool storeScale);
    void setFrontAndBackShader(bool grey);
    void scaleFrontAndBack(float extra);

    // Plain pointers without a retain: being protected children of the widget is what keeps the
    // sprites alive.
    Sprite* _backGroundBoxRenderer = nullptr;
    Sprite* _backGroundSelectedBoxRenderer = nullptr;
    Sprite* _frontCrossRenderer = nullptr;
    Sprite* _backGroundBoxDisabledRenderer = nullptr;
    Sprite* _frontCrossDisabledRenderer = nullptr;
    // Has to start as true: init() calls setSelected(false), which would otherwise see no change
    // and return before hiding the cross.
    bool _isSelected = true;
    // Set by the loaders from whether a name was given, so loading an empty name clears them.
    bool _isBackgroundSelectedTextureLoaded = false;
    bool _isBackgroundDisabledTextureLoaded = false;
    bool _isFrontCrossDisabledTextureLoaded = false;
    TextureResType _backGroundTexType = TextureResType::LOCAL;
    TextureResType _backGroundSelectedTexType = TextureResType::LOCAL;
    TextureResType _frontCrossTexType = TextureResType::LOCAL;
    TextureResType _backGroundDisabledTexType = TextureResType::LOCAL;
    TextureResType _frontCrossDisabledTexType = TextureResType::LOCAL;
    // Scale found by the last fit of the background. The pressed zoom adds to it, and the normal
    // and disabled states return to it.
    float _backgroundTextureScaleX = 1.0f;
    float _backgroundTextureScaleY = 1.0f;
    // These start as true, so the first adaptRenderers() fits every sprite.
    bool _backGroundBoxRendererAdaptDirty = true;
    bool _backGroundSelectedBoxRendererAdaptDirty = true;
    bool _frontCrossRendererAdaptDirty = true;
    bool _backGroundBoxDisabledRendererAdaptDirty = true;
    bool _frontCrossDisabledRendererAdaptDirty = true;
    // The names last passed to the loaders. Loading from a sprite frame or copying from another
    // widget changes the pictures but not these.
    std::string _backGroundFileName;
    std::string _backGroundSelectedFileName;
    std::string _frontCrossFileName;
    std::string _backGroundDisabledFileName;
    std::string _frontCrossDisabledFileName;
};

}  // namespace ui

NS_CC_END

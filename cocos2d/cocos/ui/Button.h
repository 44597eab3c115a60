/*
 * Declares a push button that keeps a separate nine-slice renderer for its normal, pressed and
 * disabled looks. Each look has its own file name, texture type, cap insets, texture size, loaded
 * flag and adapt-dirty flag, so one look can be changed without touching the state of the others.
 * The public loaders take the images, the press-state overrides are the hooks for switching looks,
 * and adaptRenderers is the hook for fitting them to the widget. The title label is separate from
 * the three looks and may be absent.
 */
#pragma once

#include <string>

#include "platform/PlatformMacros.h"
#include "ui/Widget.h"

NS_CC_BEGIN

class Label;
// Forward declarations are enough here because these types appear only as pointers. Code that
// calls into them needs their own headers.
class SpriteFrame;

namespace ui {

class Scale9Sprite;

// A push button: normal, pressed and disabled images (nine-slice capable), an optional centred title in a
// system, TrueType or bitmap font, and a zoom while pressed when there is no pressed image.
class Button : public Widget {
public:
    enum class FontType { SYSTEM = 0, TTF = 1, BMFONT = 2 };

    static Button* create();
    // Only the normal image is required. The single texType covers all three names, so images from
    // different kinds of source need the separate loaders.
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "", TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();

    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    virtual bool init(const std::string& normalImage, const std::string& selectedImage = "",
                      const std::string& disableImage = "", TextureResType texType = TextureResType::LOCAL);
    virtual Size getNormalTextureSize() const { return _normalTextureSize; }
    virtual Size getNormalSize() const;

    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                      TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& selected, TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);
    // A frame brings no name or TextureResType with it, so unlike the overload above this one
    // receives nothing to fill _clickedFileName or _pressedTexType.
    void loadTexturePressed(SpriteFrame* frame);
    void loadTextureDisabled(SpriteFrame* frame);

    void setCapInsetsNormalRenderer(const Rect& capInsets);
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    // Returns a reference to the member, so it shows later changes and must not be kept beyond the
    // button's life.
    const Rect& getCapInsetsNormalRenderer() const { return _capInsetsNormal; }
    const Rect& getCapInsetsPressedRenderer() const { return _capInsetsPressed; }
    const Rect& getCapInsetsDisabledRenderer() const { return _capInsetsDisabled; }

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color3B& color);
    void setTitleFontSize(float size);
    // Always a whole number, because _fontSize is an int: a size set as 12.5 cannot come back as
    // 12.5.
    float getTitleFontSize() const { return static_cast<float>(_fontSize); }
    void setTitleFontName(const std::string& fontName);
    std::string getTitleFontName() const;
    // Can be null, as the field starts null and a title is optional.
    Label* getTitleRenderer() const { return _titleRenderer; }
    // Only stores the value; a button that is already zoomed is not rescaled by this call.
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    Scale9Sprite* getRendererNormal() const { return _buttonNormalRenderer; }
    Scale9Sprite* getRendererClicked() const { return _buttonClickedRenderer; }
    Scale9Sprite* getRendererDisabled() const { return _buttonDisabledRenderer; }

    std::string getDescription() const override;
    bool init() override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    Button() = default;
    ~Button() override = default;

    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void updateContentSize();
    void createTitleRendererIfNeeded();
    void centreTitle();
    void setupNormalTexture(bool loaded);
    void setupPressedTexture(bool loaded);
    void setupDisabledTexture(bool loaded);
    // Being static, it works only on the renderer it is given and reports through its return
    // value, leaving any loaded flag to the caller.
    static bool loadInto(Scale9Sprite* renderer, const std::string& name, TextureResType texType);
    void resetScale(Node* node, float scale);

    // The defaulted destructor does not free these raw pointers, so the renderers must be owned
    // elsewhere, as children are by the node tree.
    Scale9Sprite* _buttonNormalRenderer = nullptr;
    Scale9Sprite* _buttonClickedRenderer = nullptr;
    Scale9Sprite* _buttonDisabledRenderer = nullptr;
    Label* _titleRenderer = nullptr;
    float _zoomScale = 0.1f;
    bool _prevIgnoreSize = true;
    bool _scale9Enabled = false;
    Rect _capInsetsNormal;
    Rect _capInsetsPressed;
    Rect _capInsetsDisabled;
    Size _normalTextureSize;
    Size _pressedTextureSize;
    Size _disabledTextureSize;
    bool _normalTextureLoaded = false;
    bool _pressedTextureLoaded = false;
    bool _disabledTextureLoaded = false;
    // Starts true so that a look counts as not yet fitted to the widget until something clears its
    // flag.
    bool _normalTextureAdaptDirty = true;
    bool _pressedTextureAdaptDirty = true;
    bool _disabledTextureAdaptDirty = true;
    std::string _normalFileName;
    std::string _clickedFileName;
    std::string _disabledFileName;
    TextureResType _normalTexType = TextureResType::LOCAL;
    TextureResType _pressedTexType = TextureResType::LOCAL;
    TextureResType _disabledTexType = TextureResType::LOCAL;
    int _fontSize = 10;
    FontType _type = FontType::SYSTEM;
    std::string _fontName;
};

}  // namespace ui

NS_CC_END

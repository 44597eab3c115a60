/*
 * Sets the contract through which an edit box drives a text field without knowing the platform
 * behind it. The box owns one such object, forwards its settings and geometry to it, and calls
 * onEnter, draw and updatePosition from its own scene hooks.
 */
#pragma once

#include <cstdint>

#include "base/Types.h"
#include "math/Mat4.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "platform/PlatformMacros.h"
#include "ui/EditBox.h"

NS_CC_BEGIN

class Renderer;

namespace ui {

class EditBoxDelegate;

// Between an edit box and whatever shows and edits its text on this platform.
class EditBoxImpl {
public:
    // Must be virtual, because the box deletes its implementation through this base type.
    virtual ~EditBoxImpl() = default;

    // The box calls this before anything else, so the other methods may rely on what it creates.
    virtual bool initWithSize(const Size& size) = 0;
    virtual void setFont(const char* fontName, int fontSize) = 0;
    virtual void setFontColor(const Color4B& color) = 0;
    virtual void setPlaceholderFont(const char* fontName, int fontSize) = 0;
    virtual void setPlaceholderFontColor(const Color4B& color) = 0;
    virtual void setInputMode(EditBox::InputMode inputMode) = 0;
    virtual void setInputFlag(EditBox::InputFlag inputFlag) = 0;
    virtual void setMaxLength(int maxLength) = 0;
    virtual int getMaxLength() = 0;
    virtual void setReturnType(EditBox::KeyboardReturnType returnType) = 0;
    virtual bool isEditing() = 0;
    virtual void setText(const char* text) = 0;
    // May return null; EditBox::getText turns that into an empty string.
    virtual const char* getText() = 0;
    virtual void setPlaceHolder(const char* placeHolder) = 0;
    // The distance is signed: the box sends a positive value when the keyboard covers it and the
    // negated one when the keyboard hides.
    virtual void doAnimationWhenKeyboardMove(float duration, float distance) = 0;
    virtual void openKeyboard() = 0;
    virtual void closeKeyboard() = 0;
    virtual void setPosition(const Vec2& position) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setContentSize(const Size& size) = 0;
    virtual void setAnchorPoint(const Vec2& anchorPoint) = 0;
    // Empty by default, so an implementation that needs no regular polling can leave it out.
    virtual void updatePosition(float dt) { (void)dt; }
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) = 0;
    virtual void onEnter() = 0;

    void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return _delegate; }

protected:
    EditBoxDelegate* _delegate = nullptr;
};

// The platform's implementation for a box; made by the box itself when it is initialised.
EditBoxImpl* __createSystemEditBox(EditBox* editBox);

}  // namespace ui

NS_CC_END

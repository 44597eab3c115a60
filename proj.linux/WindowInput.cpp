/*
 * Finds nodes by walking the visible part of the scene tree, and plays touches and text into the
 * GL surface beneath the engine's view. Without such a surface, Tap and Type do nothing.
 */
#include "WindowInput.h"

#include <cstdint>

#include "2d/Label.h"
#include "base/Director.h"
#include "platform/linux/GLViewImpl.h"
#include "ui/EditBox.h"

namespace {

template <class T, class Match>
T* findShown(cocos2d::Node* node, const Match& match) {
    // A hidden node rules out its whole subtree. Otherwise the search goes depth first, a parent
    // before its children, and the first match wins.
    if (node == nullptr || !node->isVisible()) return nullptr;
    if (auto* found = dynamic_cast<T*>(node); found != nullptr && match(found)) return found;
    for (cocos2d::Node* child : node->getChildren()) {
        if (T* found = findShown<T>(child, match)) return found;
    }
    return nullptr;
}

cocos2d::GLSurfaceView* surface() {
    auto* view = dynamic_cast<cocos2d::GLViewImpl*>(cocos2d::Director::getInstance()->getOpenGLView());
    return view != nullptr ? static_cast<cocos2d::GLSurfaceView*>(view->getEAGLView()) : nullptr;
}

}  // namespace

void WindowInput::Tap(cocos2d::Node* node) {
    cocos2d::GLSurfaceView* view = surface();
    cocos2d::GLView* glView = cocos2d::Director::getInstance()->getOpenGLView();
    // A surface was reached through the GL view, so this check covers glView as well.
    if (view == nullptr || node == nullptr) return;
    const cocos2d::Size size = node->getContentSize();
    const cocos2d::Vec2 world = node->convertToWorldSpace(cocos2d::Vec2(size.width / 2, size.height / 2));
    const cocos2d::Rect port = glView->getViewPortRect();
    const float x = world.x * glView->getScaleX() + port.origin.x;
    // World y grows upwards, touch y downwards: with a frame height of 640, scale 1 and no
    // viewport offset, world y 100 becomes 540.
    const float y = glView->getFrameSize().height - (world.y * glView->getScaleY() + port.origin.y);
    const intptr_t id = 1;
    view->touchesBegan(1, &id, &x, &y);
    view->touchesEnded(1, &id, &x, &y);
}

void WindowInput::Type(const std::string& text) {
    if (cocos2d::GLSurfaceView* view = surface()) view->insertText(text);
}

cocos2d::Node* WindowInput::ShownLabel(cocos2d::Node* root, const std::string& text) {
    return findShown<cocos2d::Label>(root,
                                     [&text](cocos2d::Label* label) { return label->getString() == text; });
}

cocos2d::Node* WindowInput::ShownField(cocos2d::Node* root, const std::string& hint) {
    return findShown<cocos2d::ui::EditBox>(
        root, [&hint](cocos2d::ui::EditBox* box) { return hint == box->getPlaceHolder(); });
}

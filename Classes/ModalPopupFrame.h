#pragma once

namespace cocos2d {
class Layer;
class Node;
class Scene;
}  // namespace cocos2d

class Popup;

// The frame both turn-off-ads popups share: the row builder's start raised, the popup node lowered,
// a dimming layer over the whole window that swallows every touch, and the scene they are shown on.
class ModalPopupFrame {
public:
    static constexpr float kPopupY = -80;

    // Raises the builder's first row by a twelfth of the visible height.
    static void RaiseStart(Popup& popup);
    // Adds the dimming layer and the built popup node to the layer.
    static void Frame(cocos2d::Layer& layer, Popup& popup);
    // The scene about to run, else the running one; null without either.
    static cocos2d::Scene* TargetScene();
    // Adds the layer to the scene about to run at Z 10 with tag 10.
    static void ShowOnScene(cocos2d::Node* layer);
};

/*
 * Holds a tile rack and a skip button that switches the current playback controller to fast play.
 * Both children may be absent, so the methods test them before use. A skip hides the button and
 * reset brings it back.
 */
#include "game/view/screens/gameboard/PlaybackControls.h"

#include <new>

#include "base/Director.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/controller/GameboardPlaybackController.h"
#include "game/ui/CustomButton.h"
#include "game/view/screens/gameboard/TileRackV2.h"

PlaybackControls* PlaybackControls::create() {
    auto* controls = new (std::nothrow) PlaybackControls();
    if (controls && controls->init()) {
        controls->autorelease();
        return controls;
    }
    delete controls;
    return nullptr;
}

bool PlaybackControls::init() {
    if (!cocos2d::Node::init()) return false;
    const float window = cocos2d::Director::getInstance()->getWinSize().width;
    tileRack = TileRackV2::create();
    if (tileRack) addChild(tileRack);
    skipButton = CustomButton::create("button_skip.png", "", "", cocos2d::ui::Widget::TextureResType::PLIST);
    // A missing button does not fail init; the rack alone is still usable.
    if (!skipButton) return true;
    skipButton->addClickEventListener([this](cocos2d::Ref* sender) { onSkip(sender); });
    const float width = skipButton->getContentSize().width;
    // The button shows at kSkipWidthShare of the window's width whatever its picture's size. A
    // zero width would divide by zero, so the scale is then left alone.
    if (width > 0) skipButton->setScale(window / (width / kSkipWidthShare));
    addChild(skipButton);
    return true;
}

void PlaybackControls::reset() {
    if (tileRack) tileRack->reset();
    if (skipButton) skipButton->setVisible(true);
}

// The board may be on its way out under another state: then the press changes nothing.
void PlaybackControls::onSkip(cocos2d::Ref*) {
    auto* registry = Model::sharedModel();
    // Asked before get, so the model is fetched only when one is registered.
    if (!registry->hasInstance(Model::GAMEBOARD)) return;
    auto* playback = dynamic_cast<GameboardPlaybackController*>(
        registry->get<GameboardModel>(Model::GAMEBOARD)->getCurrentController());
    // The cast gives null for a controller of another kind, and the button then stays visible.
    if (!playback) return;
    playback->setFastPlay(true);
    if (skipButton) skipButton->setVisible(false);
}

// Content sizes are unscaled: the button's centre sits an inset plus half its unscaled size from the
// corner.
void PlaybackControls::alignToDrawingArea(cocos2d::Node* area) {
    if (!area) return;
    const cocos2d::Vec2 origin = area->getPosition();
    const cocos2d::Size size = area->getContentSize();
    if (tileRack) tileRack->updateDisplayLayout(origin.y);
    if (!skipButton) return;
    // The inset comes from the width and is used on both axes, so the gaps to the side and the top
    // are equal.
    const float inset = size.width * kInsetShare;
    const cocos2d::Size button = skipButton->getContentSize();
    skipButton->setPosition(cocos2d::Vec2(origin.x + inset + 0.5f * button.width,
                                          origin.y + size.height - inset - 0.5f * button.height));
}

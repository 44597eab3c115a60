/*
 * Supplies the nodes and texts that result screens are put together from. The functions are static
 * and keep no state. The sprite and nine-slice makers log a missing frame and hand back an empty
 * node, so avatarHolder can measure and add what it gets without a null check. The particle maker
 * logs too but returns null, which its caller has to test.
 */
#include "game/view/screens/gameresults/ResultArt.h"

#include "2d/ParticleSystemQuad.h"
#include "2d/Sprite.h"
#include "Helpers/TRQBridgeGameToApp.h"
#include "base/Log.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "ui/Scale9Sprite.h"
#include "game/model/UserData.h"
#include "UserImage.h"
#include "game/ui/SpriteWithInheritedOpacity.h"
#include "game/ui/StyleSheet.h"
#include "game/ui/StyledLabelTTF.h"

cocos2d::Sprite* ResultArt::sprite(const std::string& frame) {
    cocos2d::Sprite* sprite = cocos2d::Sprite::createWithSpriteFrameName(frame);
    if (sprite != nullptr) return sprite;
    cocos2d::log("result art: sprite frame '%s' is missing", frame.c_str());
    return cocos2d::Sprite::create();
}

cocos2d::ui::Scale9Sprite* ResultArt::nineSlice(const std::string& frame) {
    cocos2d::ui::Scale9Sprite* sprite = cocos2d::ui::Scale9Sprite::createWithSpriteFrameName(frame);
    if (sprite != nullptr) return sprite;
    cocos2d::log("result art: sprite frame '%s' is missing", frame.c_str());
    return cocos2d::ui::Scale9Sprite::create();
}

// The x of `position` counts in frame widths and the y in points: with a frame 80 wide, (1.5, 200)
// puts the holder at (120, 200).
SpriteWithInheritedOpacity* ResultArt::avatarHolder(const std::string& frame, UserData* user,
                                                    const cocos2d::Vec2& position, float cardWidth) {
    auto* avatar = SpriteWithInheritedOpacity::create();
    cocos2d::Sprite* picture = sprite(frame);
    const cocos2d::Size frameSize = picture->getContentSize();
    avatar->setPosition(position.x * frameSize.width, position.y);
    avatar->addChild(picture);
    // The picture is sized to 92 percent of the frame's height, cut to a whole number: a height of
    // 90 gives 82.
    if (UserImage* image = UserImage::createWithSize(user, static_cast<int>(frameSize.height * 0.92f))) {
        avatar->addChild(image);
    }
    const std::string name = user != nullptr ? user->GetDisplayUserName() : "";
    auto* label = StyledLabelTTF::create(name.c_str(), StyleSheet::gameResultsNameLabel);
    // Anchored at its top middle, the name hangs from the frame's lower edge, since the frame is
    // centred on the holder's origin.
    label->setAnchorPoint(cocos2d::Vec2(0.5f, 1));
    label->setPosition(0, -frameSize.height * 0.5f);
    // Only the width of the text area changes; the style sheet's height is carried over.
    Style::FontStyle style = label->getFontStyle();
    style.dimensions = cocos2d::Size(cardWidth * 0.4f, style.dimensions.height);
    label->setFontStyle(style);
    avatar->addChild(label);
    return avatar;
}

cocos2d::ParticleSystemQuad* ResultArt::particles(const std::string& plist) {
    cocos2d::ParticleSystemQuad* system = cocos2d::ParticleSystemQuad::create(plist);
    if (system == nullptr) cocos2d::log("result art: particle list '%s' cannot be read", plist.c_str());
    return system;
}

std::string ResultArt::hostText(const char* table, const char* key) {
    return TRQBridgeGameToApp::getBridge()->getLocalizedString(table, key);
}

std::string ResultArt::boardModeText() {
    const auto* model = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
    if (model->getState() == GameboardModel::STATE_PLAYBACK) return "Playback";
    if (model->getState() == GameboardModel::STATE_GUESSING) return "Guess";
    return "";
}

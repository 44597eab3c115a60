#include "game/view/screens/gameresults/ResultArt.h"

#include "2d/ParticleSystemQuad.h"
#include "2d/Sprite.h"
#include "Helpers/TRQBridgeGameToApp.h"
#include "base/Log.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "ui/Scale9Sprite.h"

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

#include "game/view/login/AccountPopupLayer.h"

#include "2d/Menu.h"
#include "base/Director.h"
#include "game/ui/Popup.h"
#include "game/view/login/AccountPopups.h"

AccountPopupLayer::~AccountPopupLayer() {
    delete _builder;
}

std::string AccountPopupLayer::GetEditText(int tag) const {
    return _builder != nullptr ? _builder->GetEditText(tag) : std::string();
}

void AccountPopupLayer::MakeBuilder(float lowerTopByShare) {
    _builder = new Popup(this, this);
    if (lowerTopByShare <= 0) return;
    const float visibleHeight = cocos2d::Director::getInstance()->getVisibleSize().height;
    _builder->SetBeginTopPos(_builder->GetBeginTopPos() - static_cast<int>(visibleHeight * lowerTopByShare));
}

void AccountPopupLayer::Finish(const std::string& name) {
    _builder->CreatePopup();
    AccountPopups::AddDimmer(this);
    addChild(_builder->GetPopup(), 1, name);
}

/*
 * Builds a button from one picture used for both of its states, stretched unevenly to the asked
 * width and a fixed row height, with a shadowed title and a tap callback.
 */
#include "TitledButton.h"

#include "2d/Label.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "game/ui/CustomButton.h"

CustomButton* TitledButton::Make(const std::string& title, float width, std::function<void()> onTap) {
    CustomButton* button = CustomButton::create("email_button.png", "email_button.png", "",
                                                cocos2d::ui::Widget::TextureResType::PLIST);
    if (button == nullptr) return nullptr;
    button->ignoreContentAdaptWithSize(true);
    const cocos2d::Size image = button->getContentSize();
    // As wide as asked and as high as a row, whatever the picture's own shape.
    const float scaleX = image.width > 0 ? width / image.width : 1.0f;
    const float scaleY = image.height > 0 ? DisplaySettings::MenuHeight / image.height : 1.0f;
    button->setScale(scaleX, scaleY);
    button->setTitleText(title);
    button->setTitleFontName(Fonts::GOTHAM_BLACK);
    button->setTitleFontSize(8);
    if (cocos2d::Label* label = button->getTitleRenderer()) {
        label->enableShadow(cocos2d::Color4B(6, 144, 193, 255), cocos2d::Size(0, -0.5f));
        // The button's scale stretches its title too, so the title gets the inverse: a picture 100
        // wide asked to be 200 wide has scaleX 2 and its title 0.5, which cancel out.
        label->setScale(1 / scaleX, 1 / scaleY);
    }
    button->addTouchEventListener(
        [button, onTap = std::move(onTap)](cocos2d::Ref*, cocos2d::ui::Widget::TouchEventType type) {
            // Only a release counts as a tap, and one that arrives while the button is hidden is
            // dropped.
            if (type != cocos2d::ui::Widget::TouchEventType::ENDED || !button->isVisible()) return;
            if (onTap) onTap();
        });
    return button;
}

/*
 * Builds a vertical strip with one touchable label for each letter of FriendLetters::Localised.
 * init makes and measures the labels, then gives them a common width, and Layout places them in
 * child order, which is the letter order. The loops cast every child to ui::Text, so nothing else
 * may be added to this layer.
 */
#include "FBLetterIndex.h"

#include <algorithm>

#include "Fonts.h"
#include "FriendLetters.h"
#include "ui/Text.h"

USING_NS_CC;

FBLetterIndex* FBLetterIndex::create() {
    auto* made = new (std::nothrow) FBLetterIndex();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool FBLetterIndex::init() {
    if (!Layer::init()) return false;
    _count = 0;
    float widest = 0;
    float height = 0;
    for (char32_t letter : FriendLetters::Localised()) {
        ui::Text* label = ui::Text::create(FriendLetters::Encode(letter), Fonts::GOTHAM_BLACK, 8);
        if (label == nullptr) return false;
        label->setTextColor(Color4B::BLACK);
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->setTouchEnabled(true);
        label->addTouchEventListener(
            [this](Ref* sender, ui::Widget::TouchEventType type) { OnLetterTouch(sender, type); });
        addChild(label);
        ++_count;
        widest = std::max(widest, label->getContentSize().width);
        height += label->getContentSize().height;
    }
    setContentSize(Size(widest + 4, height));
    // A second pass, since the widest label is known only after all are made. With the automatic
    // size off, each label keeps the full strip width, so a narrow letter is as easy to hit as a
    // wide one.
    for (Node* child : getChildren()) {
        auto* label = static_cast<ui::Text*>(child);
        const float own = label->getContentSize().height;
        label->ignoreContentAdaptWithSize(false);
        label->setContentSize(Size(getContentSize().width, own));
        label->setTextHorizontalAlignment(TextHAlignment::CENTER);
    }
    Layout();
    return true;
}

void FBLetterIndex::setHeight(float height) {
    if (height == getContentSize().height) return;
    setContentSize(Size(getContentSize().width, height));
    Layout();
}

void FBLetterIndex::Layout() {
    if (_count <= 0) return;
    const Size size = getContentSize();
    // A letter taller than its share of a short strip (the wide window's) would stand past the strip's
    // ends, and the first and last past the window's: the first and last letters keep within the strip.
    float tallest = 0;
    for (Node* child : getChildren()) tallest = std::max(tallest, child->getContentSize().height);
    // For 26 letters at most 12 high in a strip of 260, end is 6 and step is 248 / 25 = 9.92, so
    // the first letter stands at 254 and the last at 6.
    const float end = std::max(size.height / static_cast<float>(_count), tallest) / 2;
    const float step = _count > 1 ? (size.height - 2 * end) / static_cast<float>(_count - 1) : 0;
    float y = _count > 1 ? size.height - end : size.height / 2;
    for (Node* child : getChildren()) {
        child->setPosition(Vec2(size.width / 2, y));
        y -= step;
    }
}

// Reaches only the labels that exist, so it belongs after init. A later call replaces the earlier
// callback, while the colour change keeps its own listener.
void FBLetterIndex::addClickEventListener(const ui::Widget::ccWidgetClickCallback& callback) {
    for (Node* child : getChildren()) static_cast<ui::Text*>(child)->addClickEventListener(callback);
}

void FBLetterIndex::OnLetterTouch(Ref* sender, ui::Widget::TouchEventType type) {
    auto* label = dynamic_cast<ui::Text*>(sender);
    if (label == nullptr) return;
    if (type == ui::Widget::TouchEventType::BEGAN) label->setTextColor(Color4B::WHITE);
    // A finger lifted outside the label arrives as CANCELED, so both endings must restore the
    // colour.
    if (type == ui::Widget::TouchEventType::ENDED || type == ui::Widget::TouchEventType::CANCELED)
        label->setTextColor(Color4B::BLACK);
}

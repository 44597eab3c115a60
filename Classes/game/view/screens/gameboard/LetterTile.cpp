#include "game/view/screens/gameboard/LetterTile.h"

#include <cmath>

#include "2d/ActionEase.h"
#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "Fonts.h"

using namespace cocos2d;

namespace {

constexpr float kTileLabelFontSize = 15;

// Stacking order of the backgrounds; the red one is there twice, the second one paler for a locked letter.
const char* const kBackgroundFrames[LetterTile::BG_COUNT] = {
    "letter_block_blue.png",        "letter_block_placed_green.png", "letter_space_empty_topbar.png",
    "letter_block_placed_blue.png", "letter_block_placed_red.png",   "letter_block_placed_red.png",
};

Sprite* makeBackground(const char* frame) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
    return sprite ? sprite : Sprite::create();
}

}  // namespace

LetterTile* LetterTile::tile() {
    auto* tile = new LetterTile();
    if (!tile->init()) {
        delete tile;
        return nullptr;
    }
    tile->autorelease();
    return tile;
}

bool LetterTile::init() {
    if (!Node::init()) return false;
    _type = NONE;
    for (const char* frame : kBackgroundFrames) {
        Sprite* background = makeBackground(frame);
        addChild(background);
        _backgrounds.push_back(background);
    }
    _backgrounds[BG_INCORRECT_LOCKED]->setOpacity(kLockedIncorrectOpacity);
    _label = Label::createWithTTF("", Fonts::GOTHAMNARROW_BOLD, kTileLabelFontSize);
    if (!_label) _label = Label::create();
    _label->setTextColor(Color4B::WHITE);
    _label->enableShadow(DisplaySettings::FadeHalfBlack, Size(0, 0.15f), 0);
    addChild(_label);
    // The position is the middle of the pictures; the tile's own rectangle is where they show, so that a
    // hit test on the tile's box finds what the player sees (with the default corner anchor it lay half
    // a tile up and right of the pictures).
    setAnchorPoint(Vec2(0.5f, 0.5f));
    fitBox(_backgrounds[BG_POOL]->getContentSize());
    _locked = false;
    hideBackgrounds();
    _backgrounds[BG_EMPTY]->setVisible(true);
    _baseScale = 1.0f;
    _tileId = -1;
    return true;
}

void LetterTile::setLetter(const std::string& letter) {
    _letter = letter;
    _label->setString(letter);
}

void LetterTile::setTileType(TileType type) {
    _type = type;
    _baseScale = (type == SLOT_LETTER_SMALL || type == SLOT_EMPTY_SMALL) ? kSmallScale : 1.0f;
    Sprite* reference = _backgrounds[type == POOL_LETTER ? BG_POOL : BG_EMPTY];
    fitBox(reference->getContentSize() * _baseScale);
    alignLetterLabel(reference);
    setScale(_baseScale);
    updateBackground();
}

void LetterTile::updateBackground() {
    hideBackgrounds();
    _label->setVisible(false);
    switch (_type) {
        case SLOT_LETTER:
        case SLOT_LETTER_SMALL:
            show(BG_PLACED);
            _label->setVisible(true);
            break;
        case POOL_LETTER:
            show(BG_POOL);
            _label->setVisible(true);
            break;
        case SLOT_EMPTY:
        case SLOT_EMPTY_SMALL:
            show(BG_EMPTY);
            break;
        default:
            break;
    }
}

void LetterTile::showCorrect() {
    if (!isSlotLetter()) return;
    hideTileComponents();
    _label->setVisible(true);
    show(BG_CORRECT);
    alignLetterLabel(_backgrounds[BG_CORRECT]);
}

void LetterTile::showIncorrect() {
    if (!isSlotLetter()) return;
    hideTileComponents();
    show(_locked ? BG_INCORRECT_LOCKED : BG_INCORRECT);
    _label->setVisible(true);
}

void LetterTile::setLocked(bool locked) {
    _locked = locked;
    updateBackground();
}

void LetterTile::reduceOpacity() {
    _label->setOpacity(kDimmedLabelOpacity);
}

void LetterTile::onPressed() {
    scaleTo(kPressedScale * _baseScale);
}

void LetterTile::onReleased() {
    scaleTo(_baseScale);
}

void LetterTile::animatePop() {
    setScale(kPressedScale * _baseScale);
    scaleTo(_baseScale);
}

void LetterTile::hideTileComponents() {
    hideBackgrounds();
    _label->setVisible(false);
}

void LetterTile::alignLetterLabel(Node* reference) {
    const Size box = reference->getBoundingBox().size;
    _labelLift = std::trunc(box.height - box.width);
    _label->setPosition(getAnchorPointInPoints() + Vec2(0, _labelLift));
}

void LetterTile::fitBox(const Size& size) {
    setContentSize(size);
    const Vec2 middle = getAnchorPointInPoints();
    for (Sprite* background : _backgrounds) background->setPosition(middle);
    _label->setPosition(middle + Vec2(0, _labelLift));
}

void LetterTile::hideBackgrounds() {
    for (Sprite* background : _backgrounds) background->setVisible(false);
}

void LetterTile::show(Background which) {
    _backgrounds[which]->setVisible(true);
}

// Only the newest scale counts: piling one animation per pop onto a tile that pops thousands of times
// a frame (a hurried replay) would keep them all alive and fight over the scale.
void LetterTile::scaleTo(float scale) {
    stopActionByTag(kScaleActionTag);
    Action* action = EaseExponentialOut::create(ScaleTo::create(kScaleDuration, scale));
    action->setTag(kScaleActionTag);
    runAction(action);
}

#pragma once

#include <string>
#include <vector>

#include "2d/Node.h"

namespace cocos2d {
class Label;
class Sprite;
}  // namespace cocos2d

// One tile of the letter-tile rack: a letter on a background that tells where the tile stands and how
// the guess went. The tile knows nothing of the rack: the rack sets its type, letter, lock and look.
// The tile's position is the centre of its backgrounds.
class LetterTile : public cocos2d::Node {
public:
    enum TileType {
        NONE = 0,
        SLOT_LETTER = 1,
        POOL_LETTER = 2,
        SLOT_EMPTY = 3,
        SLOT_LETTER_SMALL = 4,
        SLOT_EMPTY_SMALL = 5,
    };

    // The backgrounds, in the order they are stacked.
    enum Background {
        BG_POOL = 0,
        BG_CORRECT,
        BG_EMPTY,
        BG_PLACED,
        BG_INCORRECT,
        BG_INCORRECT_LOCKED,
        BG_COUNT,
    };

    static constexpr float kPressedScale = 1.3f;
    static constexpr float kSmallScale = 0.9f;
    static constexpr float kScaleDuration = 0.25f;
    // Tag of the running scale animation: a new one replaces it instead of running alongside.
    static constexpr int kScaleActionTag = 0x5CA1E;
    static constexpr uint8_t kDimmedLabelOpacity = 120;
    static constexpr uint8_t kLockedIncorrectOpacity = 170;

    static LetterTile* tile();

    bool init() override;
    virtual bool getLocked() const { return _locked; }

    void setLetter(const std::string& letter);
    std::string getLetter() const { return _letter; }
    void setTileType(TileType type);
    int getTileType() const { return _type; }
    void updateBackground();
    void showCorrect();
    void showIncorrect();
    void setLocked(bool locked);
    void reduceOpacity();
    void onPressed();
    void onReleased();
    void animatePop();
    void hideTileComponents();
    void alignLetterLabel(cocos2d::Node* reference);

    cocos2d::Label* getLabel() const { return _label; }
    cocos2d::Sprite* getBackground(Background which) const { return _backgrounds[which]; }

    // The rack's name for the tile; the rack reads and writes it directly. -1 until the rack sets it.
    int _tileId = -1;

private:
    bool isSlotLetter() const { return _type == SLOT_LETTER || _type == SLOT_LETTER_SMALL; }
    void hideBackgrounds();
    void show(Background which);
    void scaleTo(float scale);
    // The tile's rectangle becomes this size, its pictures and letter centred in it.
    void fitBox(const cocos2d::Size& size);

    cocos2d::Label* _label = nullptr;
    // How far above the middle the letter stands.
    float _labelLift = 0;
    std::string _letter;
    std::vector<cocos2d::Sprite*> _backgrounds;
    int _type = NONE;
    float _baseScale = 1.0f;
    bool _locked = false;
};

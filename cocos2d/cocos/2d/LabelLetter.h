#pragma once

#include "2d/Sprite.h"

NS_CC_BEGIN

// One letter of a label handed to the game. Its quad lives in the label's page atlas and is drawn with
// the label; the sprite itself never draws, so moving, scaling or fading it changes just that glyph.
class LabelLetter : public Sprite {
public:
    static LabelLetter* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static LabelLetter* create();

    // Hides the letter by giving its quad alpha 0.
    void setVisible(bool visible) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateTransform() override;
    bool isLetterVisible() const { return _letterVisible; }

protected:
    LabelLetter() = default;
    void updateColor() override;

private:
    bool _letterVisible = true;
};

NS_CC_END

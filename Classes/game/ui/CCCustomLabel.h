#pragma once

#include <string>

#include "2d/Label.h"

// A TrueType label whose lines suit mixed Western and Chinese, Japanese or Korean text: a text with a
// line feed, a space or a CJK character anywhere breaks at word boundaries (every CJK character is
// one), any other text breaks between characters, so that one long word still fits its box.
class CCCustomLabel : public cocos2d::Label {
public:
    // Null when the font file is missing or not accepted.
    static CCCustomLabel* createWithTTFCustom(const std::string& text, const std::string& fontFile,
                                              float fontSize, const cocos2d::Size& dimensions,
                                              cocos2d::TextHAlignment hAlignment,
                                              cocos2d::TextVAlignment vAlignment);

    bool alignText() override;

protected:
    CCCustomLabel(cocos2d::TextHAlignment hAlignment, cocos2d::TextVAlignment vAlignment)
        : cocos2d::Label(hAlignment, vAlignment) {}

private:
    bool breaksByWords() const;
    void addMissingBatchNodes();
};

// The layout half of Label: line breaking, alignment, overflow handling and the letter quads.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "2d/FontFNT.h"
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "base/Director.h"
#include "base/StringUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

NS_CC_BEGIN

namespace {

// True for units that form a token of their own. CJK text has no spaces between words, so a line
// may break at any such character.
bool isBreakingUnit(char16_t unit) {
    return unit == u'\n' || StringUtils::isUnicodeSpace(unit) || StringUtils::isCJKUnicode(unit);
}

}  // namespace

// The label owns the array and replaces it for each text. Entry i is the adjustment in front of
// letter i, so the array must belong to the same text that multilineTextWrap walks.
void Label::computeHorizontalKernings(const std::u16string& stringToRender) {
    delete[] _horizontalKernings;
    _horizontalKernings = nullptr;
    int letterCount = 0;
    _horizontalKernings = _fontAtlas->getFont()->getHorizontalKerningForTextUTF16(stringToRender, letterCount);
}

// Runs the whole layout: load glyphs, add batch nodes for new pages, break lines, compute
// alignment offsets, shrink if asked, then build the quads. The result is false only when
// updateQuads found a letter outside the box in SHRINK mode.
bool Label::alignText() {
    if (!_fontAtlas || _utf16Text.empty()) {
        setContentSize(Size::ZERO);
        return true;
    }
    // Comes before the page loop, since loading new glyphs can add texture pages.
    _fontAtlas->prepareLetterDefinitions(_utf16Text);
    const auto& pages = _fontAtlas->getTextures();
    // Only pages without a batch node are handled. updateQuads uses a glyph's textureID as an
    // index into _batchNodes, so positions there have to follow the page numbers.
    for (ssize_t page = _batchNodes.size(); page < static_cast<ssize_t>(pages.size()); ++page) {
        auto found = pages.find(page);
        if (found == pages.end() || !found->second) break;
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(found->second, 29);
        if (!batch) continue;
        _isOpacityModifyRGB = batch->getTexture()->hasPremultipliedAlpha();
        _blendFunc = batch->getBlendFunc();
        batch->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
        batch->setPosition(Vec2::ZERO);
        _batchNodes.pushBack(batch);
    }
    if (_batchNodes.empty()) return true;

    _reusedLetter->setBatchNode(_batchNodes.at(0));
    _lengthOfString = 0;
    _textDesiredHeight = 0;
    _linesWidth.clear();
    // Word wrapping needs a line limit. Without one the by-char pass does no wrapping, and only
    // newlines start a new line.
    if (_maxLineWidth > 0 && !_lineBreakWithoutSpaces) multilineTextWrapByWord();
    else multilineTextWrapByChar();
    computeAlignmentOffset();

    // Height can be judged from the line count alone, so this shrink runs before any quads are
    // built. The horizontal one below depends on what updateQuads reports.
    if (_overflow == Overflow::SHRINK && getRenderingFontSize() > 0 && isVerticalClamp()) {
        shrinkLabelToContentSize([this]() { return isVerticalClamp(); });
    }
    const bool allInside = updateQuads();
    // When the shrink finds a smaller size it lays the label out again inside this call; otherwise the
    // letters that fit stay as drawn.
    if (!allInside && _overflow == Overflow::SHRINK) {
        shrinkLabelToContentSize([this]() { return isHorizontalClamp(); });
    }
    updateLabelLetters();
    updateColor();
    return allInside;
}

bool Label::multilineTextWrapByWord() {
    return multilineTextWrap([this](const std::u16string& text, int start, int length) {
        return getFirstWordLen(text, start, length);
    });
}

bool Label::multilineTextWrapByChar() {
    return multilineTextWrap([this](const std::u16string& text, int start, int length) {
        return getFirstCharLen(text, start, length);
    });
}

// Makes every unit its own token, so a line can break between any two letters. The parameters only
// match the shape that multilineTextWrap expects.
int Label::getFirstCharLen(const std::u16string& utf16Text, int startIndex, int textLen) {
    CC_UNUSED_PARAM(utf16Text);
    CC_UNUSED_PARAM(startIndex);
    CC_UNUSED_PARAM(textLen);
    return 1;
}

// Returns how many units from startIndex stay together on a line. A word ends before a newline,
// space or CJK character, before a unit the font has no definition for, or early when it alone
// would exceed _maxLineWidth.
int Label::getFirstWordLen(const std::u16string& utf16Text, int startIndex, int textLen) {
    char16_t unit = utf16Text[startIndex];
    if (isBreakingUnit(unit)) return 1;
    const float scale = _director->getContentScaleFactor();
    int len = 1;
    int nextLetterX = 0;
    FontLetterDefinition def;
    for (int index = startIndex + 1; index < textLen; ++index) {
        unit = utf16Text[index];
        if (!_fontAtlas->getLetterDefinitionForChar(unit, def)) break;
        // Requiring len >= 2 keeps the returned len - 1 at 1 or more. A token of length 0 would
        // leave multilineTextWrap stuck at the same index.
        if (_maxLineWidth > 0 && !StringUtils::isUnicodeSpace(unit) && len >= 2) {
            const float letterX = (static_cast<float>(nextLetterX) + def.offsetX * _bmfontScale) / scale;
            if (letterX + def.width * _bmfontScale > _maxLineWidth) return len - 1;
        }
        if (isBreakingUnit(unit)) break;
        nextLetterX = static_cast<int>(static_cast<float>(nextLetterX) + def.xAdvance * _bmfontScale + _additionalKerning);
        len++;
    }
    return len;
}

// Derives the factor from the wanted size to the size the bitmap font was made in: size 24 at
// content scale 2 with an original size of 32 gives 1.5. Other label types get 1, so the layout
// code can multiply by it unconditionally.
void Label::updateBMFontScale() {
    if (_currentLabelType == LabelType::BMFONT && _fontAtlas) {
        auto* font = dynamic_cast<FontFNT*>(_fontAtlas->getFont());
        if (font && font->getOriginalFontSize() != 0) {
            _bmfontScale = _bmFontSize * _director->getContentScaleFactor() /
                           static_cast<float>(font->getOriginalFontSize());
            return;
        }
    }
    _bmfontScale = 1.0f;
}

// Places letters token by token, with x growing from 0 and y falling from 0 at the top of the
// first line. Alignment is left to computeAlignmentOffset. The pen, offsets and advances are in
// pixels and are divided by scale when stored or compared with _maxLineWidth, whereas def.width is
// used undivided.
bool Label::multilineTextWrap(const std::function<int(const std::u16string&, int, int)>& nextTokenLen) {
    const int textLen = getStringLength();
    const float scale = _director->getContentScaleFactor();
    const float spacing = _lineSpacing * scale;
    // Has to precede lineAdvance and the loop, which both use _bmfontScale.
    updateBMFontScale();
    const float lineAdvance = _lineHeight * _bmfontScale + spacing;

    int lineIndex = 0;
    float nextTokenX = 0.0f;
    float nextTokenY = 0.0f;
    float letterRight = 0.0f;
    float longestLine = 0.0f;
    float highestY = 0.0f;
    float lowestY = 0.0f;
    // Lives outside the loop because a backspace and the letter it affects can fall into different
    // tokens, as they do when wrapping by char.
    bool nextChangeSize = true;
    FontLetterDefinition def;
    Vec2 letterPosition;

    for (int index = 0; index < textLen;) {
        const char16_t character = _utf16Text[index];
        if (character == u'\n') {
            _linesWidth.push_back(letterRight);
            letterRight = 0.0f;
            lineIndex++;
            nextTokenX = 0.0f;
            nextTokenY -= lineAdvance;
            recordPlaceholderInfo(index, character);
            index++;
            continue;
        }

        const int tokenLen = nextTokenLen(_utf16Text, index, textLen);
        // The token works on copies of the line's state. If it has to move to the next line, they
        // are dropped and the finished line keeps its own width and extents.
        float tokenHighestY = highestY;
        float tokenLowestY = lowestY;
        float tokenRight = letterRight;
        float nextLetterX = nextTokenX;
        bool newLine = false;
        for (int tmp = 0; tmp < tokenLen; ++tmp) {
            const int letterIndex = index + tmp;
            const char16_t unit = _utf16Text[letterIndex];
            if (unit == u'\r') {
                recordPlaceholderInfo(letterIndex, unit);
                continue;
            }
            // A backspace keeps the pen where it is for the next letter.
            if (unit == u'\b') {
                nextChangeSize = false;
                recordPlaceholderInfo(letterIndex, unit);
                continue;
            }
            if (!_fontAtlas->getLetterDefinitionForChar(unit, def)) {
                recordPlaceholderInfo(letterIndex, unit);
                continue;
            }

            const float letterX = (nextLetterX + def.offsetX * _bmfontScale) / scale;
            // The nextTokenX > 0 test lets a token that starts a line stay there even if it is too
            // wide; otherwise it would be moved down forever. Spaces may run past the limit. At
            // scale 2, a pen at 100 with offset 4 gives x = 52, and a width of 20 then ends at 72,
            // which breaks a limit of 70.
            if (_enableWrap && _maxLineWidth > 0.0f && nextTokenX > 0.0f &&
                letterX + def.width * _bmfontScale > _maxLineWidth && !StringUtils::isUnicodeSpace(unit) &&
                nextChangeSize) {
                _linesWidth.push_back(letterRight);
                letterRight = 0.0f;
                lineIndex++;
                nextTokenX = 0.0f;
                nextTokenY -= lineAdvance;
                newLine = true;
                break;
            }
            letterPosition.x = letterX;
            letterPosition.y = (nextTokenY - def.offsetY * _bmfontScale) / scale;
            recordLetterInfo(letterPosition, unit, letterIndex, lineIndex);

            // A letter after a backspace is drawn over its neighbour's place, so it moves neither
            // the pen nor the right edge.
            if (nextChangeSize) {
                // The bound keeps letterIndex + 1 inside the kerning array on the last letter.
                if (_horizontalKernings && letterIndex < textLen - 1) {
                    nextLetterX += static_cast<float>(_horizontalKernings[letterIndex + 1]);
                }
                nextLetterX += def.xAdvance * _bmfontScale + _additionalKerning;
                tokenRight = letterPosition.x + def.width * _bmfontScale;
            }
            nextChangeSize = true;
            tokenHighestY = std::max(tokenHighestY, letterPosition.y);
            tokenLowestY = std::min(tokenLowestY, letterPosition.y - def.height * _bmfontScale);
        }
        // The token is laid out again from the start of the new line.
        if (newLine) continue;

        nextTokenX = nextLetterX;
        letterRight = tokenRight;
        highestY = std::max(highestY, tokenHighestY);
        lowestY = std::min(lowestY, tokenLowestY);
        longestLine = std::max(longestLine, letterRight);
        index += tokenLen;
    }

    // The last line has no break behind it, so its width is added here. A text ending in a newline
    // therefore counts one more, empty line.
    _linesWidth.push_back(letterRight);
    _numberOfLines = lineIndex + 1;
    // Spacing lies only between lines. Three lines of height 40 at scale 2 with spacing 5 need 60
    // + 10 = 70.
    _textDesiredHeight = static_cast<float>(_numberOfLines) * _lineHeight * _bmfontScale / scale;
    if (_numberOfLines > 1) _textDesiredHeight += static_cast<float>(_numberOfLines - 1) * _lineSpacing;

    Size contentSize(_labelWidth, _labelHeight);
    // A width or height of 0 or less means the label takes its size from the text.
    if (_labelWidth <= 0.0f) contentSize.width = longestLine;
    if (_labelHeight <= 0.0f) contentSize.height = _textDesiredHeight;
    setContentSize(contentSize);

    // These are the limits at which updateQuads cuts glyphs. They are widened when glyphs reach
    // above the first line or below the text height, so such overhang is not cut: a height of 60
    // with a lowest point of -64 puts the bottom limit at -4.
    _tailoredTopY = contentSize.height;
    _tailoredBottomY = 0.0f;
    if (highestY > 0.0f) _tailoredTopY = contentSize.height + highestY;
    if (lowestY < -_textDesiredHeight) _tailoredBottomY = _textDesiredHeight + lowestY;
    return true;
}

void Label::recordLetterInfo(const Vec2& point, char16_t utf16Char, int letterIndex, int lineIndex) {
    // The vector grows on demand and is not shortened here, so readers also have to stop at
    // _lengthOfString.
    if (static_cast<size_t>(letterIndex) >= _lettersInfo.size()) _lettersInfo.resize(letterIndex + 1);
    LetterInfo& info = _lettersInfo[letterIndex];
    info.lineIndex = lineIndex;
    info.utf16Char = utf16Char;
    FontLetterDefinition def;
    info.valid = _fontAtlas->getLetterDefinitionForChar(utf16Char, def) && def.validDefinition;
    info.positionX = point.x;
    info.positionY = point.y;
    // Marks the letter as having no quad until updateQuads gives it one.
    info.atlasIndex = -1;
}

// Keeps _lettersInfo in step with the text for units that draw nothing, such as newlines, so a
// text index is also a letter index.
void Label::recordPlaceholderInfo(int letterIndex, char16_t utf16Char) {
    if (static_cast<size_t>(letterIndex) >= _lettersInfo.size()) _lettersInfo.resize(letterIndex + 1);
    _lettersInfo[letterIndex].utf16Char = utf16Char;
    _lettersInfo[letterIndex].valid = false;
}

// Turns line widths into one x offset per line and the text height into one y offset for all
// letters. It reads the content size, so it must follow multilineTextWrap.
void Label::computeAlignmentOffset() {
    _linesOffsetX.clear();
    const float width = _contentSize.width;
    for (float lineWidth : _linesWidth) {
        switch (_hAlignment) {
            // In a box 200 wide, a line of 120 is shifted by 40 when centred and by 80 when right
            // aligned. A line wider than the box gets a negative offset, which is why updateQuads
            // also tests for px below 0.
            case TextHAlignment::CENTER: _linesOffsetX.push_back((width - lineWidth) * 0.5f); break;
            case TextHAlignment::RIGHT: _linesOffsetX.push_back(width - lineWidth); break;
            default: _linesOffsetX.push_back(0.0f); break;
        }
    }
    // Letter positions hang down from 0, so this offset is where the top of the text lands. For a
    // box 100 high and a text of 60 it is 80 centred, 60 at the bottom and 100 at the top.
    switch (_vAlignment) {
        case TextVAlignment::CENTER: _letterOffsetY = (_contentSize.height + _textDesiredHeight) * 0.5f; break;
        case TextVAlignment::BOTTOM: _letterOffsetY = _textDesiredHeight; break;
        default: _letterOffsetY = _contentSize.height; break;
    }
}

bool Label::updateQuads() {
    // The atlases are emptied because each letter below is appended at the current quad count.
    for (TextureAtlas* atlas : allAtlases()) atlas->removeAllQuads();
    bool allInside = true;
    FontLetterDefinition def;
    for (int ctr = 0; ctr < _lengthOfString && ctr < static_cast<int>(_lettersInfo.size()); ++ctr) {
        LetterInfo& info = _lettersInfo[ctr];
        if (!info.valid) continue;
        _fontAtlas->getLetterDefinitionForChar(info.utf16Char, def);
        _reusedRect = Rect(def.U, def.V, def.width, def.height);
        float py = info.positionY + _letterOffsetY;

        if (_labelHeight > 0.0f) {
            // Trims what sticks out at the top by moving the texture rectangle down with it. With
            // py 105 and a limit of 100, a glyph 20 high loses its upper 5 and is placed at 100.
            if (py > _tailoredTopY) {
                const float clip = py - _tailoredTopY;
                _reusedRect.origin.y += clip;
                _reusedRect.size.height -= clip;
                py -= clip;
            }
            // At the bottom only the height shrinks, since the glyph hangs from py. With py 12 and
            // a limit of 0, a height of 20 becomes 12; a glyph wholly below the limit gets 0 and
            // is skipped later.
            if (py - def.height * _bmfontScale < _tailoredBottomY) {
                _reusedRect.size.height = py < _tailoredBottomY ? 0.0f : py - _tailoredBottomY;
            }
        }

        const float lineOffset = info.lineIndex < static_cast<int>(_linesOffsetX.size()) ? _linesOffsetX[info.lineIndex] : 0.0f;
        if (_labelWidth > 0.0f) {
            // The letter's middle decides, not its edge: at x 90 with width 16 the middle is 98,
            // which still counts as inside a box 100 wide.
            const float px = info.positionX + def.width * 0.5f * _bmfontScale + lineOffset;
            const float lineWidth =
                info.lineIndex < static_cast<int>(_linesWidth.size()) ? _linesWidth[info.lineIndex] : 0.0f;
            bool outside = px > _contentSize.width || px < 0.0f;
            if (outside && _enableWrap) outside = lineWidth > _contentSize.width;
            // A letter outside the box is hidden; in SHRINK mode it also asks for a smaller size (unless
            // it is wider than the box), while the letters that fit are still drawn.
            if (outside) {
                if (_overflow == Overflow::SHRINK && _contentSize.width > def.width) allInside = false;
                if (_overflow == Overflow::CLAMP || _overflow == Overflow::SHRINK) _reusedRect.size.width = 0.0f;
            }
        }

        // Letters clipped to nothing, or whose page has no batch node, get no quad and keep
        // atlasIndex -1.
        if (_reusedRect.size.height > 0.0f && _reusedRect.size.width > 0.0f && def.textureID < _batchNodes.size()) {
            _reusedLetter->setTextureRect(_reusedRect, false, _reusedRect.size);
            _reusedLetter->setPosition(info.positionX + lineOffset, py);
            int chain = 0;
            SpriteBatchNode* batch = batchNodeWithRoom(def.textureID, &chain);
            if (!batch) continue;
            const ssize_t index = batch->getTextureAtlas()->getTotalQuads();
            // Packs the chain number and the place in that atlas into one value: chain 1 and index
            // 5 give MAX_CAPACITY + 5.
            info.atlasIndex = static_cast<int>(chain * TextureAtlas::MAX_CAPACITY + index);
            updateLetterSpriteScale(_reusedLetter);
            batch->insertQuadFromSprite(_reusedLetter, index);
        }
    }
    return allInside;
}

// Only bitmap fonts with a positive size are scaled. A _bmFontSize of about 0 collapses the sprite
// whatever the label type, and otherwise the scale is 1.
void Label::updateLetterSpriteScale(Sprite* sprite) {
    if (_currentLabelType == LabelType::BMFONT && _bmFontSize > 0) {
        sprite->setScale(_bmfontScale);
    } else if (std::fabs(_bmFontSize) < FLT_EPSILON) {
        sprite->setScale(0);
    } else {
        sprite->setScale(1.0f);
    }
}

bool Label::isVerticalClamp() {
    return _textDesiredHeight > _contentSize.height;
}

// Tells the shrink loop whether a letter's middle still lies beyond the right side. It measures
// from the start of the line, without the alignment offset, and with wrapping on the line itself
// must also be too wide.
bool Label::isHorizontalClamp() {
    FontLetterDefinition def;
    for (int ctr = 0; ctr < _lengthOfString && ctr < static_cast<int>(_lettersInfo.size()); ++ctr) {
        const LetterInfo& info = _lettersInfo[ctr];
        if (!info.valid || _labelWidth <= 0.0f) continue;
        _fontAtlas->getLetterDefinitionForChar(info.utf16Char, def);
        const float px = info.positionX + def.width * 0.5f * _bmfontScale;
        const float lineWidth = info.lineIndex < static_cast<int>(_linesWidth.size()) ? _linesWidth[info.lineIndex] : 0.0f;
        if (px > _contentSize.width) {
            if (!_enableWrap) return true;
            if (lineWidth > _contentSize.width) return true;
        }
    }
    return false;
}

// Tries sizes one unit smaller at a time and lays the text out again until the lambda reports that
// it fits. Only the size is kept from these trials: the definitions and line height are put back
// before scaleFontSizeDown applies it.
void Label::shrinkLabelToContentSize(const std::function<bool()>& lambda) {
    const float fontSize = getRenderingFontSize();
    // A reference into the font atlas, so the layout methods see each trial's scaled glyphs at
    // once.
    auto& definitions = _fontAtlas->letterDefinitions();
    auto backup = definitions;
    auto working = definitions;
    const float originalLineHeight = _lineHeight;

    int i = 0;
    while (lambda()) {
        ++i;
        const float newSize = fontSize - static_cast<float>(i);
        if (newSize <= 0) break;
        // Each trial scales a fresh copy of the original definitions, so factors do not pile up.
        // From size 20, the third trial uses 17 / 20 = 0.85, not a product of earlier steps.
        const float scale = newSize / fontSize;
        std::swap(working, definitions);
        _fontAtlas->scaleFontLetterDefinition(scale);
        setLineHeight(originalLineHeight * scale);
        if (_maxLineWidth > 0 && !_lineBreakWithoutSpaces) multilineTextWrapByWord();
        else multilineTextWrapByChar();
        computeAlignmentOffset();
        working = backup;
    }
    setLineHeight(originalLineHeight);
    // Gives the atlas its unscaled definitions back, on the normal exit as well as after the
    // break.
    std::swap(backup, definitions);
    // With i at 0 the text already fitted and nothing changes. A fractional size can step past 0,
    // as 12.5 does to -0.5 on trial 13, and then no size is applied.
    if (i > 0 && fontSize - static_cast<float>(i) >= 0) scaleFontSizeDown(fontSize - static_cast<float>(i));
}

NS_CC_END

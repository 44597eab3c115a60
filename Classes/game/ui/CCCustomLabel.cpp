/*
 * Creates a TrueType label and replaces the engine's layout step with one that chooses its way of
 * wrapping afresh for each text. A layout first has the font atlas prepare the letters, then adds
 * batch nodes for atlas pages that have none, and only then wraps, aligns and fills the quads. The
 * two character tests serve that choice of wrapping.
 */
#include "game/ui/CCCustomLabel.h"

#include <new>

#include "2d/FontAtlas.h"
#include "2d/SpriteBatchNode.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"

namespace {

// Tests a single UTF-16 unit against inclusive ranges; the ideographic space 0x3000 also lies in a
// range of isCJK.
bool isUnicodeSpace(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The ranges cover symbols and full-width forms besides the scripts, so a full-width Latin letter
// such as 0xFF21 counts too.
bool isCJK(char16_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x3040 && c <= 0x30FF) ||
           (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) ||
           (c >= 0x3130 && c <= 0x318F) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x3000 && c <= 0x303F);
}

}  // namespace

CCCustomLabel* CCCustomLabel::createWithTTFCustom(const std::string& text, const std::string& fontFile,
                                                  float fontSize, const cocos2d::Size& dimensions,
                                                  cocos2d::TextHAlignment hAlignment,
                                                  cocos2d::TextVAlignment vAlignment) {
    auto* label = new (std::nothrow) CCCustomLabel(hAlignment, vAlignment);
    if (label == nullptr) return nullptr;
    cocos2d::TTFConfig config(fontFile, fontSize, cocos2d::GlyphCollection::DYNAMIC, nullptr, false, 0);
    // Checking the file first means that setTTFConfig is not even tried with a missing font.
    if (!cocos2d::FileUtils::getInstance()->isFileExist(fontFile) || !label->setTTFConfig(config)) {
        delete label;
        return nullptr;
    }
    label->setHorizontalAlignment(hAlignment);
    label->setVerticalAlignment(vAlignment);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    label->autorelease();
    return label;
}

// One match decides for the whole text: with a width limit, "Hello" gives false and "Hello world"
// gives true. Without a limit the text is not examined.
bool CCCustomLabel::breaksByWords() const {
    if (_maxLineWidth <= 0) return false;
    for (char16_t c : _utf16Text) {
        if (c == 10 || isUnicodeSpace(c) || isCJK(c)) return true;
    }
    return false;
}

void CCCustomLabel::addMissingBatchNodes() {
    const auto& pages = _fontAtlas->getTextures();
    // Starts behind the pages already served: with two batch nodes and three pages, only page 2
    // gets a new node.
    for (ssize_t page = _batchNodes.size(); page < static_cast<ssize_t>(pages.size()); ++page) {
        auto found = pages.find(page);
        if (found == pages.end() || !found->second) break;
        cocos2d::SpriteBatchNode* batch = cocos2d::SpriteBatchNode::createWithTexture(found->second, 29);
        if (!batch) continue;
        _isOpacityModifyRGB = batch->getTexture()->hasPremultipliedAlpha();
        _blendFunc = batch->getBlendFunc();
        batch->setAnchorPoint(cocos2d::Vec2::ANCHOR_TOP_LEFT);
        batch->setPosition(cocos2d::Vec2::ZERO);
        _batchNodes.pushBack(batch);
    }
}

bool CCCustomLabel::alignText() {
    if (!_fontAtlas || _utf16Text.empty()) {
        setContentSize(cocos2d::Size::ZERO);
        return false;
    }
    // Preparing letters can add a texture page to the atlas, so this has to run before the batch
    // nodes are matched to the pages.
    _fontAtlas->prepareLetterDefinitions(_utf16Text);
    addMissingBatchNodes();
    if (_batchNodes.empty()) return false;

    _reusedLetter->setBatchNode(_batchNodes.at(0));
    _lengthOfString = 0;
    _textDesiredHeight = 0;
    _linesWidth.clear();
    if (breaksByWords()) {
        multilineTextWrapByWord();
    } else {
        multilineTextWrapByChar();
    }
    computeAlignmentOffset();
    updateQuads();
    updateLabelLetters();
    updateColor();
    return true;
}

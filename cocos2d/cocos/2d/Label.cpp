/*
 * Draws a text either as glyph quads from a shared font atlas or as one sprite whose texture holds
 * the whole system-font string. Most setters store a value and mark the content or the system font
 * dirty; updateContent then does the layout when the label is visited or a getter needs the
 * result. The label owns one cache reference to its atlas, and the batch nodes that draw from the
 * atlas are cleared before that reference is given back. Drawing runs from visit through drawSelf
 * to draw, which queues quad commands or a custom command that calls onDraw.
 */
#include "2d/Label.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "2d/Camera.h"
#include "2d/DrawNode.h"
#include "2d/FontAtlasCache.h"
#include "2d/FontFNT.h"
#include "2d/LabelLetter.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

NS_CC_BEGIN

namespace {

// In degrees. enableItalics skews the whole node by it; the glyphs in the atlas stay upright.
constexpr float kItalicSkew = 12.0f;
// Children with a z-order of 0 or more are drawn after the text, and this value puts the underline
// behind other children in that order, so it ends up on top of them.
constexpr int kUnderlineZOrder = 100000;

Color4F toColor4F(const Color4B& color) {
    return Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

void setUniformColor(GLProgram* program, GLint location, const Color4F& color) {
    program->setUniformLocationWith4f(location, color.r, color.g, color.b, color.a);
}

// Shared by the factories: `setup` finishes a new label and reports whether that worked. A failed
// label is deleted outright, so `setup` must not leave it retained elsewhere. Autorelease comes
// only after success, because a deleted label must not sit in the pool.
template <typename Setup>
Label* makeLabel(TextHAlignment h, TextVAlignment v, Setup setup) {
    auto* label = new (std::nothrow) Label(h, v);
    if (!label) return nullptr;
    if (!setup(label)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

}  // namespace

// --- Creation ---

Label* Label::create() {
    return makeLabel(TextHAlignment::LEFT, TextVAlignment::TOP, [](Label*) { return true; });
}

// A `font` that names an existing file is loaded as a TTF font; anything else is taken as a system
// font name. A file that exists but fails to load gives null, without falling back to the system
// font.
Label* Label::create(const std::string& text, const std::string& font, float fontSize, const Size& dimensions,
                     TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (FileUtils::getInstance()->isFileExist(font)) {
        return createWithTTF(text, font, fontSize, dimensions, hAlignment, vAlignment);
    }
    return createWithSystemFont(text, font, fontSize, dimensions, hAlignment, vAlignment);
}

// Fails only when the label cannot be allocated: the setters just record values, and the text is
// rendered later by updateContent.
Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return makeLabel(hAlignment, vAlignment, [&](Label* label) {
        label->setSystemFontName(font);
        label->setSystemFontSize(fontSize);
        label->setDimensions(dimensions.width, dimensions.height);
        label->setString(text);
        return true;
    });
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return makeLabel(hAlignment, vAlignment, [&](Label* label) {
        return label->initWithTTF(text, fontFilePath, fontSize, dimensions, hAlignment, vAlignment);
    });
}

Label* Label::createWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth) {
    return makeLabel(hAlignment, TextVAlignment::TOP, [&](Label* label) {
        return label->initWithTTF(ttfConfig, text, hAlignment, maxLineWidth);
    });
}

Label* Label::createWithBMFont(const std::string& bmfontPath, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth, const Vec2& imageOffset) {
    return makeLabel(hAlignment, TextVAlignment::TOP, [&](Label* label) {
        // A size of 0 selects the size stored in the font file, see setBMFontFilePath.
        if (!label->setBMFontFilePath(bmfontPath, imageOffset, 0)) return false;
        label->setMaxLineWidth(static_cast<float>(maxLineWidth));
        label->setString(text);
        return true;
    });
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    return makeLabel(TextHAlignment::LEFT, TextVAlignment::TOP, [&](Label* label) {
        return label->setCharMap(charMapFile, itemWidth, itemHeight, startCharMap);
    });
}

Label* Label::createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    return makeLabel(TextHAlignment::LEFT, TextVAlignment::TOP, [&](Label* label) {
        return label->setCharMap(texture, itemWidth, itemHeight, startCharMap);
    });
}

Label* Label::createWithCharMap(const std::string& plistFile) {
    return makeLabel(TextHAlignment::LEFT, TextVAlignment::TOP,
                     [&](Label* label) { return label->setCharMap(plistFile); });
}

// A font file that exists but cannot be loaded fails too: the factories return null rather than an
// empty label that silently shows nothing.
bool Label::initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                        const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    // createWithTTF passes both alignments to the constructor, so nothing is left to apply here.
    CC_UNUSED_PARAM(hAlignment);
    CC_UNUSED_PARAM(vAlignment);
    if (!FileUtils::getInstance()->isFileExist(fontFilePath)) return false;
    TTFConfig config(fontFilePath, fontSize, GlyphCollection::DYNAMIC);
    if (!setTTFConfig(config)) return false;
    setDimensions(dimensions.width, dimensions.height);
    setString(text);
    return true;
}

bool Label::initWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment hAlignment,
                        int maxLineWidth) {
    CC_UNUSED_PARAM(hAlignment);
    if (!FileUtils::getInstance()->isFileExist(ttfConfig.fontFilePath)) return false;
    if (!setTTFConfig(ttfConfig)) return false;
    // The label has no fixed width at this point, and that is the condition under which
    // setMaxLineWidth accepts a value.
    setMaxLineWidth(static_cast<float>(maxLineWidth));
    setString(text);
    return true;
}

// reset supplies the defaults, LEFT and TOP included, so the requested alignments can only be
// stored after it. Both listeners capture `this`, which is why the destructor must take them off
// the dispatcher; the extra retain keeps the two pointers usable until then.
Label::Label(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    reset();
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;

    // The event's user data names the atlas being purged, and labels holding another one ignore
    // it. The letter sprites stay as children but lose their texture, then the batch nodes go, and
    // last the reference returns to the cache.
    _purgeTextureListener = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [this](EventCustom* event) {
        if (!_fontAtlas || _currentLabelType != LabelType::TTF || event->getUserData() != _fontAtlas) return;
        for (auto& entry : _letters) entry.second->setTexture(nullptr);
        clearBatchNodes();
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    });
    _purgeTextureListener->retain();
    _eventDispatcher->addEventListenerWithFixedPriority(_purgeTextureListener, 1);

    // Fetches the atlas for the stored configuration again. _fontAtlas is nulled first because
    // setFontAtlas returns early when the incoming pointer equals the held one, and then would not
    // mark the text for layout. Asking for each known letter afterwards runs that layout through
    // getLetter.
    _resetTextureListener = EventListenerCustom::create(FontAtlas::CMD_RESET_FONTATLAS, [this](EventCustom* event) {
        if (!_fontAtlas || _currentLabelType != LabelType::TTF || event->getUserData() != _fontAtlas) return;
        _fontAtlas = nullptr;
        setTTFConfig(_fontConfig);
        for (auto& entry : _letters) getLetter(entry.first);
    });
    _resetTextureListener->retain();
    _eventDispatcher->addEventListenerWithFixedPriority(_resetTextureListener, 2);
}

// Letter sprites refer to the texture atlases inside the batch nodes, so the children go first,
// the batch nodes next and the font atlas last. The release macro nulls its pointer, which makes
// the second release of _reusedLetter below harmless when the first has run.
Label::~Label() {
    delete[] _horizontalKernings;
    if (_fontAtlas) {
        Node::removeAllChildrenWithCleanup(true);
        CC_SAFE_RELEASE_NULL(_reusedLetter);
        clearBatchNodes();
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
    }
    _eventDispatcher->removeEventListener(_purgeTextureListener);
    _eventDispatcher->removeEventListener(_resetTextureListener);
    CC_SAFE_RELEASE_NULL(_purgeTextureListener);
    CC_SAFE_RELEASE_NULL(_resetTextureListener);
    CC_SAFE_RELEASE_NULL(_reusedLetter);
    CC_SAFE_RELEASE_NULL(_textSprite);
    CC_SAFE_RELEASE_NULL(_shadowNode);
}

// Puts the label back to its defaults, text, effects and alignment included. The font loaders call
// it when no atlas can be had, so a failed setTTFConfig or setCharMap on a label in use also
// empties its string.
void Label::reset() {
    CC_SAFE_RELEASE_NULL(_textSprite);
    CC_SAFE_RELEASE_NULL(_shadowNode);
    Node::removeAllChildrenWithCleanup(true);
    CC_SAFE_RELEASE_NULL(_reusedLetter);
    _letters.clear();
    clearBatchNodes();
    _lettersInfo.clear();
    if (_fontAtlas) {
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
    _currentLabelType = LabelType::STRING_TEXTURE;
    _currLabelEffect = LabelEffect::NORMAL;
    _contentDirty = false;
    _numberOfLines = 0;
    _lengthOfString = 0;
    _utf16Text.clear();
    _utf8Text.clear();
    _fontConfig = TTFConfig();
    _outlineSize = 0.0f;
    _bmFontPath.clear();
    _systemFontDirty = false;
    _systemFont = "Helvetica";
    _systemFontSize = 12.0f;
    delete[] _horizontalKernings;
    _horizontalKernings = nullptr;
    _lineHeight = 0.0f;
    _lineSpacing = 0.0f;
    _additionalKerning = 0.0f;
    _lineBreakWithoutSpaces = false;
    _maxLineWidth = 0.0f;
    _labelDimensions = Size::ZERO;
    _labelWidth = 0.0f;
    _labelHeight = 0.0f;
    _hAlignment = TextHAlignment::LEFT;
    _vAlignment = TextVAlignment::TOP;
    _textDesiredHeight = 0.0f;
    _effectColorF = Color4F::BLACK;
    _textColor = Color4B::WHITE;
    _textColorF = Color4F::WHITE;
    setColor(Color3B::WHITE);
    _shadowDirty = false;
    _shadowEnabled = false;
    _shadowOffset = Size::ZERO;
    _shadowColor4F = Color4F();
    _clipEnabled = false;
    _blendFuncDirty = false;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _isOpacityModifyRGB = false;
    _insideBounds = true;
    _enableWrap = true;
    _bmFontSize = -1.0f;
    _bmfontScale = 1.0f;
    _overflow = Overflow::NONE;
    _originalFontSize = 0.0f;
    _boldEnabled = false;
    // Removed with the other children above.
    _underlineNode = nullptr;
    _strikethroughEnabled = false;
    setRotationSkewX(0);
}

// --- Fonts ---

bool Label::setTTFConfig(const TTFConfig& ttfConfig) {
    // Remembers the requested size as the one to return to. setTTFConfigInternal leaves
    // _originalFontSize alone, so the shrinking code calls that one and can still find the full
    // size afterwards.
    _originalFontSize = ttfConfig.fontSize;
    return setTTFConfigInternal(ttfConfig);
}

// Takes one atlas reference from the cache and passes it on to setFontAtlas. The label type has to
// be set before that call, and the effect before updateShaderProgram, since each of them reads
// those fields to make its choice.
bool Label::setTTFConfigInternal(const TTFConfig& ttfConfig) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&ttfConfig);
    if (!atlas) {
        reset();
        return false;
    }
    // ttfConfig may be _fontConfig itself, as when the reset listener calls, so the rest works
    // from a copy.
    const TTFConfig config = ttfConfig;
    _currentLabelType = LabelType::TTF;
    setFontAtlas(atlas, config.distanceFieldEnabled, true);
    _fontConfig = config;
    // Outline and distance field exclude each other, and the outline wins. setFontAtlas may just
    // have turned on the distance field and A8 flags, so they are cleared here, before the shader
    // is chosen.
    if (_fontConfig.outlineSize > 0) {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = LabelEffect::OUTLINE;
    } else {
        _currLabelEffect = LabelEffect::NORMAL;
    }
    updateShaderProgram();
    if (_fontConfig.italics) enableItalics();
    if (_fontConfig.bold) enableBold();
    if (_fontConfig.underline) enableUnderline();
    if (_fontConfig.strikethrough) enableStrikethrough();
    return true;
}

// The size is chosen in three ways: about 0 takes the font's own size, a positive value is used as
// given, and a negative one keeps the size already set.
bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset, float fontSize) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (!atlas) {
        reset();
        return false;
    }
    auto* font = dynamic_cast<FontFNT*>(atlas->getFont());
    if (std::fabs(fontSize) < FLT_EPSILON) {
        // The file's size is in texture pixels: an original size of 32 at a content scale factor
        // of 2 gives 16.
        if (font) _bmFontSize = static_cast<float>(font->getOriginalFontSize()) / _director->getContentScaleFactor();
    } else if (fontSize > 0) {
        _bmFontSize = fontSize;
    }
    _bmFontPath = bmfontFilePath;
    // Has to precede setFontAtlas, which picks effect and shader itself for labels that are not
    // TTF.
    _currentLabelType = LabelType::BMFONT;
    setFontAtlas(atlas);
    return true;
}

void Label::setBMFontSizeInternal(float fontSize) {
    if (_currentLabelType != LabelType::BMFONT) return;
    setBMFontFilePath(_bmFontPath, Vec2::ZERO, fontSize);
    _contentDirty = true;
}

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap);
    if (!atlas) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas);
    return true;
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap);
    if (!atlas) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas);
    return true;
}

bool Label::setCharMap(const std::string& plistFile) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(plistFile);
    if (!atlas) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas);
    return true;
}

// Takes over the caller's cache reference to `atlas`; the caller must not release it. The layout
// is marked dirty only when the atlas really changes.
void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader) {
    if (atlas) _systemFontDirty = false;
    if (atlas == _fontAtlas) {
        // The cache handed out one more reference to the atlas already held.
        FontAtlasCache::releaseFontAtlas(atlas);
        return;
    }
    if (_fontAtlas) {
        // The batch nodes draw from pages of the old atlas, so they are dropped before its
        // reference is returned.
        clearBatchNodes();
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
    _fontAtlas = atlas;
    if (!_reusedLetter) {
        // Sprite::create returns an autoreleased sprite, so the label retains it and keeps it
        // across later font changes.
        _reusedLetter = Sprite::create();
        _reusedLetter->setOpacityModifyRGB(_isOpacityModifyRGB);
        _reusedLetter->retain();
        _reusedLetter->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
    }
    if (_fontAtlas) {
        // A new atlas replaces the line height, including one set earlier through setLineHeight.
        _lineHeight = _fontAtlas->getLineHeight();
        _contentDirty = true;
        _systemFontDirty = false;
    }
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;
    // A TTF label is left out because setTTFConfigInternal still has to decide about the outline
    // and then updates the shader itself.
    if (_currentLabelType != LabelType::TTF) {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

// Without an atlas updateContent takes its system-font branch. The batch nodes go first, as in
// setFontAtlas.
void Label::dropAtlas() {
    clearBatchNodes();
    if (_fontAtlas) {
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
}

// Only notes the change. The old atlas stays until updateContent sees _systemFontDirty, and
// getLetter returns null in the meantime because the label type has already switched.
void Label::setSystemFontName(const std::string& font) {
    if (font == _systemFont) return;
    _systemFont = font;
    _currentLabelType = LabelType::STRING_TEXTURE;
    _systemFontDirty = true;
}

void Label::setSystemFontSize(float fontSize) {
    if (_systemFontSize == fontSize) return;
    _systemFontSize = fontSize;
    _originalFontSize = fontSize;
    _currentLabelType = LabelType::STRING_TEXTURE;
    _systemFontDirty = true;
}

// --- Text and layout setters ---

void Label::setString(const std::string& text) {
    if (text == _utf8Text) return;
    _utf8Text = text;
    _contentDirty = true;
    std::u16string utf16;
    if (StringUtils::UTF8ToUTF16(_utf8Text, utf16)) _utf16Text = utf16;
}

// Counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts as 2. It
// also refreshes _lengthOfString, which draw and getLetter use as their bound.
int Label::getStringLength() {
    _lengthOfString = static_cast<int>(_utf16Text.length());
    return _lengthOfString;
}

// For a system font only the line breaks in the text are counted: "a\nb" gives 2, and lines that
// arise from wrapping are not included. Atlas text returns the number found by the layout, which
// is brought up to date first.
int Label::getStringNumLines() {
    if (_contentDirty || _systemFontDirty) updateContent();
    if (_currentLabelType == LabelType::STRING_TEXTURE) {
        if (_utf8Text.empty()) return 0;
        return static_cast<int>(std::count(_utf8Text.begin(), _utf8Text.end(), '\n')) + 1;
    }
    return _numberOfLines;
}

void Label::setTextColor(const Color4B& color) {
    // The system font has its colour baked into the texture, so a change needs a new rendering. A
    // TTF label hands _textColorF to the shader at each draw and needs no layout.
    if (_currentLabelType == LabelType::STRING_TEXTURE && _textColor != color) _contentDirty = true;
    _textColor = color;
    _textColorF = toColor4F(color);
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment == _hAlignment && vAlignment == _vAlignment) return;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    _contentDirty = true;
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    if (breakWithoutSpace == _lineBreakWithoutSpaces) return;
    _lineBreakWithoutSpaces = breakWithoutSpace;
    _contentDirty = true;
}

void Label::setMaxLineWidth(float maxLineWidth) {
    // A width fixed by setDimensions takes precedence: while _labelWidth is not 0, the new value
    // is ignored.
    if (_labelWidth == 0 && _maxLineWidth != maxLineWidth) {
        _maxLineWidth = maxLineWidth;
        _contentDirty = true;
    }
}

// The width doubles as the wrapping limit, and 0 stands for no fixed size. In RESIZE_HEIGHT mode
// the height is forced to 0 before the comparison, so a call that changes nothing but the height
// has no effect there.
void Label::setDimensions(float width, float height) {
    if (_overflow == Overflow::RESIZE_HEIGHT) height = 0;
    if (height == _labelHeight && width == _labelWidth) return;
    _labelWidth = width;
    _labelHeight = height;
    _labelDimensions = Size(width, height);
    _maxLineWidth = width;
    _contentDirty = true;
    // The text may have been shrunk for the old box. Going back to the original size lets it grow
    // again when the new box is larger.
    if (_overflow == Overflow::SHRINK && _originalFontSize > 0) restoreFontSize();
}

void Label::setLineHeight(float height) {
    if (_lineHeight == height) return;
    _lineHeight = height;
    _contentDirty = true;
}

// A label showing a system-font sprite has no line height of its own and reports 0.
float Label::getLineHeight() const {
    return _textSprite ? 0.0f : _lineHeight * _bmfontScale;
}

void Label::setLineSpacing(float height) {
    if (_lineSpacing == height) return;
    _lineSpacing = height;
    _contentDirty = true;
}

// Does nothing for system-font labels, whose letters are not placed one by one.
void Label::setAdditionalKerning(float space) {
    if (_currentLabelType == LabelType::STRING_TEXTURE || _additionalKerning == space) return;
    _additionalKerning = space;
    _contentDirty = true;
}

void Label::enableWrap(bool enable) {
    // RESIZE_HEIGHT depends on wrapping, so the setting is locked while that mode is on.
    if (enable == _enableWrap || _overflow == Overflow::RESIZE_HEIGHT) return;
    _enableWrap = enable;
    rescaleWithOriginalFontSize();
    _contentDirty = true;
}

void Label::setOverflow(Overflow overflow) {
    if (_overflow == overflow) return;
    // A char map has no font size that could be reduced, so SHRINK is refused.
    if (_currentLabelType == LabelType::CHARMAP && overflow == Overflow::SHRINK) return;
    // This must happen before _overflow is assigned: once the mode is RESIZE_HEIGHT, enableWrap
    // returns without doing anything, and a label with wrapping off would stay that way.
    if (overflow == Overflow::RESIZE_HEIGHT) {
        setDimensions(_labelDimensions.width, 0);
        enableWrap(true);
    }
    _overflow = overflow;
    rescaleWithOriginalFontSize();
    _contentDirty = true;
}

// A char map falls through to its line height, the nearest thing it has to a font size.
float Label::getRenderingFontSize() const {
    switch (_currentLabelType) {
        case LabelType::TTF: return _fontConfig.fontSize;
        case LabelType::BMFONT: return _bmFontSize;
        case LabelType::STRING_TEXTURE: return _systemFontSize;
        default: return getLineHeight();
    }
}

// Applies `fontSize`, larger or smaller than the present one despite the name, and lays out the
// text at once. The TTF branch uses the internal setter so that _originalFontSize is not
// overwritten by the reduced size.
void Label::scaleFontSizeDown(float fontSize) {
    bool shouldUpdate = true;
    if (_currentLabelType == LabelType::TTF) {
        TTFConfig config = _fontConfig;
        config.fontSize = fontSize;
        setTTFConfigInternal(config);
    } else if (_currentLabelType == LabelType::BMFONT) {
        // setBMFontFilePath reads a size near 0 as "use the font's own size", which would make the
        // text large again. A tiny size stands in for it, and the layout is skipped.
        if (std::fabs(fontSize) < FLT_EPSILON) {
            fontSize = 0.1f;
            shouldUpdate = false;
        }
        setBMFontSizeInternal(fontSize);
    } else if (_currentLabelType == LabelType::STRING_TEXTURE) {
        setSystemFontSize(fontSize);
    }
    if (shouldUpdate) updateContent();
}

// Differs from scaleFontSizeDown in that it runs no layout; the setters it calls mark the label
// dirty when the font really changes, and the next updateContent does the work.
void Label::restoreFontSize() {
    if (_currentLabelType == LabelType::TTF) {
        TTFConfig config = _fontConfig;
        config.fontSize = _originalFontSize;
        setTTFConfigInternal(config);
    } else if (_currentLabelType == LabelType::BMFONT) {
        setBMFontSizeInternal(_originalFontSize);
    } else if (_currentLabelType == LabelType::STRING_TEXTURE) {
        setSystemFontSize(_originalFontSize);
    }
}

void Label::rescaleWithOriginalFontSize() {
    // Acts only on a difference of at least one unit: with an original size of 24, a text shrunk
    // to 20 goes back to 24, while one at 23.5 is left alone.
    if (_originalFontSize - getRenderingFontSize() >= 1) scaleFontSizeDown(_originalFontSize);
}

// --- Update ---

void Label::updateContent() {
    // A pending system font takes effect here: dropping the atlas makes the test on _fontAtlas
    // below choose the sprite branch.
    if (_systemFontDirty) {
        dropAtlas();
        _systemFontDirty = false;
    }
    // The sprites hold a rendering of the old text and are rebuilt below when they are still
    // needed. An atlas label ends up with neither, and drawSelf relies on that to tell the two
    // kinds apart.
    CC_SAFE_RELEASE_NULL(_textSprite);
    CC_SAFE_RELEASE_NULL(_shadowNode);

    if (_fontAtlas) {
        std::u16string utf16;
        if (StringUtils::UTF8ToUTF16(_utf8Text, utf16)) _utf16Text = utf16;
        computeHorizontalKernings(_utf16Text);
        // A layout that could not fit every letter has drawn those that fit; laying it out again next
        // frame would give the same result, so the label is clean either way.
        alignText();
    } else {
        const FontDefinition fontDef = _getFontDefinition();
        createSpriteForSystemFont(fontDef);
        if (_shadowEnabled) createShadowSpriteForSystemFont(fontDef);
    }
    // Comes after the layout because it uses the line widths and offsets, or the size of the
    // sprite, that the layout has just produced.
    if (_underlineNode) drawUnderline();
    // Cleared at the very end, so that a font change made during the layout, which sets the flag
    // again, does not cause another layout in the next frame.
    _contentDirty = false;
}

void Label::drawUnderline() {
    _underlineNode->clear();
    if (_numberOfLines > 0) {
        // Lines count from the top while y grows upwards. A height of 60 with 3 lines gives 20 per
        // line, a stroke 3 thick, and y = 40, 20 and 0; strikethrough raises each by 10 to the
        // middle of its line.
        const float charHeight = _textDesiredHeight / static_cast<float>(_numberOfLines);
        _underlineNode->setLineWidth(static_cast<int>(charHeight / 6));
        // Bounded by the shortest of the three, so the loop cannot read past either vector if
        // their lengths differ.
        const size_t lines = std::min({static_cast<size_t>(_numberOfLines), _linesWidth.size(), _linesOffsetX.size()});
        for (size_t i = 0; i < lines; ++i) {
            float y = charHeight * static_cast<float>(_numberOfLines - 1 - static_cast<int>(i));
            if (_strikethroughEnabled) y += charHeight * 0.5f;
            _underlineNode->drawLine(Vec2(_linesOffsetX[i], y), Vec2(_linesOffsetX[i] + _linesWidth[i], y),
                                     _textColorF);
        }
    } else if (_textSprite) {
        // The system font gives no positions for its lines, so one stroke spans the whole sprite,
        // at the bottom or at half its height.
        const Size size = _textSprite->getContentSize();
        _underlineNode->setLineWidth(static_cast<int>(size.height / 6));
        const float y = _strikethroughEnabled ? size.height / 2 : 0.0f;
        _underlineNode->drawLine(Vec2(0, y), Vec2(size.width, y), Color4F(_textSprite->getDisplayedColor(), 1.0f));
    }
}

// Collects the current settings into the form the system text renderer takes. Shadows are switched
// off in it because the label draws them as a separate sprite.
FontDefinition Label::_getFontDefinition() const {
    FontDefinition def;
    def.fontName = _systemFont;
    // The definition holds whole sizes, so the fraction is cut off: 12.7 becomes 12.
    def.fontSize = static_cast<int>(_systemFontSize);
    def.alignment = _hAlignment;
    def.vertAlignment = _vAlignment;
    def.dimensions = Size(_labelWidth, _labelHeight);
    def.fontFillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);
    def.fontAlpha = _textColor.a;
    def.shadow.shadowEnabled = false;
    def.enableWrap = _enableWrap;
    def.overflow = static_cast<int>(_overflow);
    if (_currLabelEffect == LabelEffect::OUTLINE && _outlineSize > 0) {
        def.stroke.strokeEnabled = true;
        def.stroke.strokeSize = _outlineSize;
        def.stroke.strokeColor = Color3B(static_cast<uint8_t>(_effectColorF.r * 255),
                                         static_cast<uint8_t>(_effectColorF.g * 255),
                                         static_cast<uint8_t>(_effectColorF.b * 255));
        def.stroke.strokeAlpha = static_cast<uint8_t>(_effectColorF.a * 255);
    } else {
        def.stroke.strokeEnabled = false;
    }
    return def;
}

void Label::setFontDefinition(const FontDefinition& textDefinition) {
    _systemFont = textDefinition.fontName;
    _systemFontSize = static_cast<float>(textDefinition.fontSize);
    _hAlignment = textDefinition.alignment;
    _vAlignment = textDefinition.vertAlignment;
    setDimensions(textDefinition.dimensions.width, textDefinition.dimensions.height);
    setTextColor(Color4B(textDefinition.fontFillColor, textDefinition.fontAlpha));
    if (textDefinition.stroke.strokeEnabled && textDefinition.stroke.strokeSize > 0) {
        enableOutline(Color4B(textDefinition.stroke.strokeColor, textDefinition.stroke.strokeAlpha),
                      static_cast<int>(textDefinition.stroke.strokeSize));
    }
    if (textDefinition.shadow.shadowEnabled) {
        // The shadow is black, with the definition's opacity scaled to a byte: 0.5 gives an alpha
        // of 127.
        enableShadow(Color4B(0, 0, 0, static_cast<uint8_t>(textDefinition.shadow.shadowOpacity * 255)),
                     textDefinition.shadow.shadowOffset, static_cast<int>(textDefinition.shadow.shadowBlur));
    }
}

// A text that renders to nothing (empty, or no font) leaves no sprite and a zero content size.
void Label::createSpriteForSystemFont(const FontDefinition& fontDef) {
    _currentLabelType = LabelType::STRING_TEXTURE;
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) return;
    // Both sides of this branch end the local reference to the texture: here on failure, and below
    // once the sprite has taken its own.
    if (!texture->initWithString(_utf8Text.c_str(), fontDef)) {
        texture->release();
        setContentSize(Size::ZERO);
        return;
    }
    _textSprite = Sprite::createWithTexture(texture);
    texture->release();
    _textSprite->setCameraMask(getCameraMask());
    _textSprite->setGlobalZOrder(getGlobalZOrder());
    _textSprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    setContentSize(_textSprite->getContentSize());
    if (_blendFuncDirty) _textSprite->setBlendFunc(_blendFunc);
    // The sprite is not added as a child, so this retain is what keeps it alive. It also means
    // that nothing passes the label's colour and opacity on by itself; the two calls below do
    // that.
    _textSprite->retain();
    _textSprite->updateDisplayedColor(_displayedColor);
    _textSprite->updateDisplayedOpacity(_displayedOpacity);
}

void Label::createShadowSpriteForSystemFont(const FontDefinition& fontDef) {
    if (!_textSprite) return;
    // The shadow can share the text's texture when it would look the same: no stroke, and the same
    // colour and alpha. Otherwise the string is rendered a second time in the shadow's colour,
    // stroke included.
    if (!fontDef.stroke.strokeEnabled && fontDef.fontFillColor == _shadowColor3B &&
        fontDef.fontAlpha == _shadowOpacity) {
        _shadowNode = Sprite::createWithTexture(_textSprite->getTexture());
    } else {
        FontDefinition shadowDef = fontDef;
        shadowDef.fontFillColor = _shadowColor3B;
        shadowDef.fontAlpha = _shadowOpacity;
        shadowDef.stroke.strokeColor = _shadowColor3B;
        shadowDef.stroke.strokeAlpha = _shadowOpacity;
        auto* texture = new (std::nothrow) Texture2D();
        if (!texture) return;
        if (texture->initWithString(_utf8Text.c_str(), shadowDef)) _shadowNode = Sprite::createWithTexture(texture);
        texture->release();
    }
    if (!_shadowNode) return;
    if (_blendFuncDirty) _shadowNode->setBlendFunc(_blendFunc);
    _shadowNode->setCameraMask(getCameraMask());
    _shadowNode->setGlobalZOrder(getGlobalZOrder());
    _shadowNode->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    // Both sprites have their anchor at the bottom left and the text sprite sits at the origin, so
    // the offset serves directly as the position.
    _shadowNode->setPosition(_shadowOffset.width, _shadowOffset.height);
    _shadowNode->retain();
    _shadowNode->updateDisplayedColor(_displayedColor);
    _shadowNode->updateDisplayedOpacity(_displayedOpacity);
}

// --- Effects ---

void Label::updateShaderProgram() {
    // Must run after each change to the effect, the distance field flag or the shadow flag.
    // Uniform locations belong to one program, so they are looked up again whenever the program
    // may have changed.
    const char* key = nullptr;
    switch (_currLabelEffect) {
        case LabelEffect::NORMAL:
            // Without distance field or A8, the shadow decides. Shadowed text is drawn by onDraw,
            // where the shader applies the matrix; plain text goes out as quad commands, whose
            // vertices the renderer has already transformed, so it takes the NO_MVP program.
            if (_useDistanceField) key = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
            else if (_useA8Shader) key = GLProgram::SHADER_NAME_LABEL_NORMAL;
            else if (_shadowEnabled) key = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR;
            else key = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
            setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(key));
            break;
        case LabelEffect::OUTLINE:
            setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_LABEL_OUTLINE));
            _uniformEffectColor = getGLProgram()->getUniformLocation("u_effectColor");
            break;
        case LabelEffect::GLOW:
            // Glow exists only in the distance field shader. Without a distance field the current
            // program is kept.
            if (_useDistanceField) {
                setGLProgramState(
                    GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW));
                _uniformEffectColor = getGLProgram()->getUniformLocation("u_effectColor");
            }
            break;
        default:
            return;
    }
    if (getGLProgram()) _uniformTextColor = getGLProgram()->getUniformLocation("u_textColor");
}

// For TTF the outline is part of the glyph images, so a new width needs another atlas, while a new
// colour is only a uniform. For other labels the values are stored and _getFontDefinition turns
// them into a stroke at the next rendering.
void Label::enableOutline(const Color4B& outlineColor, int outlineSize) {
    if (outlineSize <= 0 && _currLabelEffect != LabelEffect::OUTLINE) return;
    if (_currentLabelType == LabelType::TTF) {
        _effectColorF = toColor4F(outlineColor);
        if (outlineSize > 0 && _fontConfig.outlineSize != outlineSize) {
            TTFConfig config = _fontConfig;
            config.outlineSize = outlineSize;
            setTTFConfig(config);
        }
    } else if (_effectColorF != toColor4F(outlineColor) || _outlineSize != static_cast<float>(outlineSize)) {
        _effectColorF = toColor4F(outlineColor);
        _currLabelEffect = LabelEffect::OUTLINE;
        _contentDirty = true;
    }
    _outlineSize = static_cast<float>(outlineSize);
}

void Label::enableGlow(const Color4B& glowColor) {
    if (_currentLabelType != LabelType::TTF) return;
    if (!_fontConfig.distanceFieldEnabled) {
        // Glow needs distance field glyphs, and an outline would turn those off again in
        // setTTFConfigInternal, so the outline size goes to 0 as well.
        TTFConfig config = _fontConfig;
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        setTTFConfig(config);
        _contentDirty = true;
    }
    // Set after setTTFConfig, which puts the effect back to NORMAL.
    _currLabelEffect = LabelEffect::GLOW;
    _effectColorF = toColor4F(glowColor);
    updateShaderProgram();
}

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius) {
    CC_UNUSED_PARAM(blurRadius);
    _shadowDirty = true;
    _shadowEnabled = true;
    _shadowOffset = offset;
    _shadowColor3B = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
    _shadowOpacity = shadowColor.a;
    const Color4F color = toColor4F(shadowColor);
    // An up-to-date system-font text gets its shadow right away; a dirty one gets it from
    // updateContent. If only the offset changed, the existing sprite is moved rather than rendered
    // again.
    if (!_systemFontDirty && !_contentDirty && _textSprite) {
        const FontDefinition fontDef = _getFontDefinition();
        if (_shadowNode) {
            if (color != _shadowColor4F) {
                CC_SAFE_RELEASE_NULL(_shadowNode);
                createShadowSpriteForSystemFont(fontDef);
            } else {
                _shadowNode->setPosition(offset.width, offset.height);
            }
        } else {
            createShadowSpriteForSystemFont(fontDef);
        }
    }
    // Stored after the block above, which compares the new colour with the previous one to decide
    // whether the shadow sprite must be rebuilt.
    _shadowColor4F = color;
    // With a shadow these labels are drawn by onDraw, so they need the program that applies the
    // matrix, the same choice updateShaderProgram makes.
    if (_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP) {
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    }
}

void Label::enableItalics() {
    setRotationSkewX(kItalicSkew);
}

void Label::enableBold() {
    if (_boldEnabled) return;
    // The shadow pass of a bold label is drawn in the text colour: each glyph twice, 0.9 apart.
    enableShadow(Color4B::WHITE, Size(0.9f, 0), 0);
    // Widens the gap to make room for the second copy. The check at the top matters because
    // setTTFConfigInternal calls this for each bold configuration, and the spacing would otherwise
    // grow every time.
    setAdditionalKerning(_additionalKerning + 1);
    _boldEnabled = true;
}

// The child list owns the node and _underlineNode is a plain pointer, so whoever removes the child
// must null it. The line itself is drawn by updateContent, hence the dirty mark.
void Label::enableUnderline() {
    if (_underlineNode) return;
    _underlineNode = DrawNode::create(2);
    addChild(_underlineNode, kUnderlineZOrder);
    _contentDirty = true;
}

void Label::enableStrikethrough() {
    if (_strikethroughEnabled) return;
    // Strikethrough shares the underline's node and only raises the line to mid-height, so a label
    // shows one or the other, not both.
    enableUnderline();
    _strikethroughEnabled = true;
}

void Label::disableEffect() {
    disableEffect(LabelEffect::ALL);
}

void Label::disableEffect(LabelEffect effect) {
    switch (effect) {
        case LabelEffect::OUTLINE:
            if (_currLabelEffect != LabelEffect::OUTLINE) return;
            // The outline is in the glyph images of a TTF font, so removing it means going back to
            // an atlas without one.
            if (_currentLabelType == LabelType::TTF) {
                TTFConfig config = _fontConfig;
                config.outlineSize = 0;
                setTTFConfig(config);
            }
            _currLabelEffect = LabelEffect::NORMAL;
            _contentDirty = true;
            break;
        case LabelEffect::SHADOW:
            if (!_shadowEnabled) return;
            _shadowEnabled = false;
            CC_SAFE_RELEASE_NULL(_shadowNode);
            // Without a shadow a bitmap font or char map returns to quad commands and needs the
            // matching program again.
            updateShaderProgram();
            break;
        case LabelEffect::GLOW:
            if (_currLabelEffect != LabelEffect::GLOW) return;
            _currLabelEffect = LabelEffect::NORMAL;
            updateShaderProgram();
            break;
        case LabelEffect::ITALICS:
            setRotationSkewX(0);
            break;
        case LabelEffect::BOLD:
            _boldEnabled = false;
            _additionalKerning -= 1;
            disableEffect(LabelEffect::SHADOW);
            break;
        case LabelEffect::UNDERLINE:
            if (!_underlineNode) return;
            removeChild(_underlineNode, true);
            _underlineNode = nullptr;
            break;
        case LabelEffect::STRIKETHROUGH:
            _strikethroughEnabled = false;
            // The two effects use the same node, so switching off strikethrough removes the line
            // altogether.
            disableEffect(LabelEffect::UNDERLINE);
            break;
        case LabelEffect::ALL:
            for (LabelEffect each : {LabelEffect::SHADOW, LabelEffect::GLOW, LabelEffect::OUTLINE, LabelEffect::ITALICS,
                                     LabelEffect::BOLD, LabelEffect::UNDERLINE, LabelEffect::STRIKETHROUGH}) {
                disableEffect(each);
            }
            break;
        default:
            break;
    }
}

// --- Colour ---

void Label::updateColor() {
    if (_batchNodes.empty()) return;
    Color4B color(_displayedColor, _displayedOpacity);
    // With premultiplied colours the channels are scaled by the opacity: 200 at an opacity of 128
    // becomes 100.
    if (_isOpacityModifyRGB) {
        color.r = static_cast<uint8_t>(color.r * _displayedOpacity / 255.0f);
        color.g = static_cast<uint8_t>(color.g * _displayedOpacity / 255.0f);
        color.b = static_cast<uint8_t>(color.b * _displayedOpacity / 255.0f);
    }
    for (TextureAtlas* atlas : allAtlases()) {
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        const ssize_t count = atlas->getTotalQuads();
        for (ssize_t i = 0; i < count; ++i) {
            quads[i].bl.colors = color;
            quads[i].br.colors = color;
            quads[i].tl.colors = color;
            quads[i].tr.colors = color;
            // The quads are edited in place; passing each one back to updateQuad lets the atlas
            // know that its vertex data changed.
            atlas->updateQuad(&quads[i], i);
        }
    }
}

void Label::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    if (_textSprite) {
        _textSprite->updateDisplayedColor(_displayedColor);
        if (_shadowNode) _shadowNode->updateDisplayedColor(_displayedColor);
        // The underline of a system-font label is drawn in the sprite's colour.
        if (_underlineNode) _contentDirty = true;
    }
    // Node hands colour on to children only when cascading is enabled, but letters have to follow
    // the label's colour in either case.
    for (auto& entry : _letters) entry.second->updateDisplayedColor(_displayedColor);
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    if (_textSprite) {
        _textSprite->updateDisplayedOpacity(_displayedOpacity);
        if (_shadowNode) _shadowNode->updateDisplayedOpacity(_displayedOpacity);
    }
    for (auto& entry : _letters) entry.second->updateDisplayedOpacity(_displayedOpacity);
}

void Label::setOpacityModifyRGB(bool isOpacityModifyRGB) {
    if (isOpacityModifyRGB == _isOpacityModifyRGB) return;
    _isOpacityModifyRGB = isOpacityModifyRGB;
    updateColor();
}

void Label::setBlendFunc(const BlendFunc& blendFunc) {
    _blendFunc = blendFunc;
    // Stays set so that sprites rendered later, when the text changes, receive the same blend
    // function.
    _blendFuncDirty = true;
    if (_textSprite) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowNode) _shadowNode->setBlendFunc(blendFunc);
    }
}

// --- Node ---

std::string Label::getDescription() const {
    return StringUtils::format("<Label | Tag = %d, Label = >", getTag()) + _utf8Text;
}

// The text and shadow sprites are not children, so changes to the label have to be forwarded to
// them by hand. setCameraMask does the same.
void Label::setGlobalZOrder(float globalZOrder) {
    Node::setGlobalZOrder(globalZOrder);
    if (_textSprite) {
        _textSprite->setGlobalZOrder(globalZOrder);
        if (_shadowNode) _shadowNode->setGlobalZOrder(globalZOrder);
    }
}

void Label::setCameraMask(unsigned short mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    if (_textSprite) {
        _textSprite->setCameraMask(mask, applyChildren);
        if (_shadowNode) _shadowNode->setCameraMask(mask, applyChildren);
    }
}

// Brings a pending layout up to date, since the size depends on it. A call to this const getter
// can therefore rebuild sprites and change the font size.
const Size& Label::getContentSize() const {
    if (_systemFontDirty || _contentDirty) const_cast<Label*>(this)->updateContent();
    return _contentSize;
}

Rect Label::getBoundingBox() const {
    // Called for its side effect: _contentSize must be current before Node computes the box from
    // it.
    getContentSize();
    return Node::getBoundingBox();
}

// _letters holds plain pointers, so a removed letter must leave the map too. The child may already
// be destroyed when the loop runs, which is why it is only compared and not used.
void Label::removeChild(Node* child, bool cleanup) {
    Node::removeChild(child, cleanup);
    for (auto it = _letters.begin(); it != _letters.end(); ++it) {
        if (it->second == child) {
            _letters.erase(it);
            break;
        }
    }
}

void Label::removeAllChildrenWithCleanup(bool cleanup) {
    Node::removeAllChildrenWithCleanup(cleanup);
    _letters.clear();
}

// --- Drawing ---

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible || (_utf8Text.empty() && _children.empty())) return;
    // Comes before the flags and transforms are computed, because a layout can change the content
    // size and with it the anchor offset in the transform.
    if (_systemFontDirty || _contentDirty) updateContent();

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Recomputed only when the transform or the shadow changed. The offset is applied in the
    // parent's space, so a shadow at (2, -2) falls in the same direction however the label itself
    // is rotated.
    if (!_utf8Text.empty() && _shadowEnabled && ((flags & FLAGS_DIRTY_MASK) || _shadowDirty)) {
        // The node's transform as if its position were moved by the shadow offset.
        Mat4 offset;
        Mat4::createTranslation(_shadowOffset.width, _shadowOffset.height, 0, &offset);
        _shadowTransform = parentTransform * offset * getNodeToParentTransform();
        _shadowDirty = false;
    }

    const bool visibleByCamera = isVisitableByVisitingCamera();
    // A text sprite carries its own camera mask and children may have others, so the early exit is
    // taken only when there are neither.
    if (_children.empty() && !_textSprite && !visibleByCamera) return;

    _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    if (!_children.empty()) {
        sortAllChildren();
        ssize_t i = 0;
        // The children are sorted by z-order: those below 0 are drawn before the text, the rest
        // after it.
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (child->getLocalZOrder() >= 0) break;
            child->visit(renderer, _modelViewTransform, flags);
        }
        drawSelf(visibleByCamera, renderer, flags);
        for (; i < _children.size(); ++i) _children.at(i)->visit(renderer, _modelViewTransform, flags);
    } else {
        drawSelf(visibleByCamera, renderer, flags);
    }
    _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Label::drawSelf(bool visibleByCamera, Renderer* renderer, uint32_t flags) {
    if (_textSprite) {
        // First, so that the text covers its shadow.
        if (_shadowNode) _shadowNode->visit(renderer, _modelViewTransform, flags);
        _textSprite->visit(renderer, _modelViewTransform, flags);
    } else if (visibleByCamera && !_utf8Text.empty()) {
        draw(renderer, _modelViewTransform, flags);
    }
}

// Reached only for atlas text. Culled text queues no command at all.
void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_batchNodes.empty() || _lengthOfString < 1) return;
    const Camera* visiting = Camera::getVisitingCamera();
    const bool transformUpdated = (flags & FLAGS_TRANSFORM_DIRTY) != 0;
    // With the default camera the visibility result is reused until the label or the view moves.
    // With another camera it is worked out on each call, because the stored result may come from a
    // different view.
    if (visiting != Camera::getDefaultCamera() || transformUpdated || (visiting && visiting->isViewProjectionUpdated())) {
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    }
    if (!_insideBounds) return;

    // Unshadowed bitmap text needs no uniforms of its own, so it goes out as quad commands that
    // the renderer can batch. TTF text and shadows need the custom command.
    if (!_shadowEnabled && (_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP)) {
        // Letters the game has moved write their new quads into the atlases here, before these are
        // drawn.
        for (auto& entry : _letters) entry.second->updateTransform();
        addQuadCommands(renderer, transform, flags);
        return;
    }
    _customCommand.init(_globalZOrder);
    // The function runs later, when the renderer works through its queue, so the transform is
    // captured by value.
    _customCommand.func = [this, transform, transformUpdated]() { onDraw(transform, transformUpdated); };
    renderer->addCommand(&_customCommand);
}

// Draws in up to three passes over the same quads: the shadow, the outline, then the glyphs.
void Label::onDraw(const Mat4& transform, bool transformUpdated) {
    CC_UNUSED_PARAM(transformUpdated);
    GLProgram* program = getGLProgram();
    program->use();
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    if (_shadowEnabled) onDrawShadow(program, _boldEnabled ? _textColorF : _shadowColor4F);

    // Has to follow the shadow pass, which leaves _shadowTransform in the program's matrices.
    program->setUniformsForBuiltins(transform);
    for (auto& entry : _letters) entry.second->updateTransform();
    // TTF pages hold coverage without colour, so the colours come from uniforms. Bitmap fonts and
    // char maps take theirs from the quads.
    if (_currentLabelType == LabelType::TTF) {
        switch (_currLabelEffect) {
            case LabelEffect::OUTLINE:
                setUniformColor(program, _uniformTextColor, _textColorF);
                setUniformColor(program, _uniformEffectColor, _effectColorF);
                // The outline pass, then the glyphs with the outline's alpha at 0.
                drawAllQuads();
                setUniformColor(program, _uniformEffectColor,
                                Color4F(_effectColorF.r, _effectColorF.g, _effectColorF.b, 0.0f));
                break;
            case LabelEffect::GLOW:
                setUniformColor(program, _uniformEffectColor, _effectColorF);
                setUniformColor(program, _uniformTextColor, _textColorF);
                break;
            default:
                setUniformColor(program, _uniformTextColor, _textColorF);
                break;
        }
    }
    drawAllQuads();
}

// A TTF label only needs other uniform values for its shadow. The other kinds carry their colour
// in the quads, which are recoloured for this pass and restored after it.
void Label::onDrawShadow(GLProgram* glProgram, const Color4F& shadowColor) {
    if (_currentLabelType == LabelType::TTF) {
        setUniformColor(glProgram, _uniformTextColor, shadowColor);
        if (_currLabelEffect == LabelEffect::OUTLINE || _currLabelEffect == LabelEffect::GLOW) {
            setUniformColor(glProgram, _uniformEffectColor, shadowColor);
        }
        glProgram->setUniformsForBuiltins(_shadowTransform);
        for (auto& entry : _letters) entry.second->updateTransform();
        drawAllQuads();
        return;
    }
    const Color3B oldColor = _realColor;
    const uint8_t oldOpacity = _displayedOpacity;
    // Set before setColor, because updateColor reads _displayedOpacity when it repaints the quads.
    // The same order is kept when the old values are put back.
    _displayedOpacity = static_cast<uint8_t>(shadowColor.a * 255);
    setColor(Color3B(shadowColor));
    glProgram->setUniformsForBuiltins(_shadowTransform);
    for (auto& entry : _letters) entry.second->updateTransform();
    drawAllQuads();
    _displayedOpacity = oldOpacity;
    setColor(oldColor);
}

// --- Letter sprites ---

Sprite* Label::getLetter(int letterIndex) {
    // Letters exist only for atlas text, so the result is null for a system font. A pending layout
    // runs first, because the index is checked against its results. Repeated calls for one index
    // return the same sprite.
    if (_systemFontDirty || _currentLabelType == LabelType::STRING_TEXTURE) return nullptr;
    if (_contentDirty) updateContent();
    if (_textSprite || !_fontAtlas || letterIndex < 0 || letterIndex >= _lengthOfString ||
        letterIndex >= static_cast<int>(_lettersInfo.size())) {
        return nullptr;
    }
    const LetterInfo& info = _lettersInfo[letterIndex];
    // Spaces advance the pen but are not letters the game can take.
    if (!info.valid || StringUtils::isUnicodeSpace(info.utf16Char)) return nullptr;
    auto existing = _letters.find(letterIndex);
    if (existing != _letters.end() && existing->second) return existing->second;

    FontLetterDefinition def;
    _fontAtlas->getLetterDefinitionForChar(info.utf16Char, def);
    Sprite* letter = nullptr;
    // A glyph without an area, or on a page without a batch node, still gets a letter, but one
    // without texture or atlas slot.
    if (def.width <= 0 || def.height <= 0 || def.textureID >= _batchNodes.size()) {
        letter = LabelLetter::create();
    } else {
        Texture2D* page = _fontAtlas->getTexture(def.textureID);
        letter = LabelLetter::createWithTexture(page, Rect(def.U, def.V, def.width, def.height));
        if (!letter) return nullptr;
        ssize_t index = 0;
        letter->setTextureAtlas(letterAtlas(def.textureID, info.atlasIndex, &index));
        letter->setAtlasIndex(index);
        const float lineOffset =
            info.lineIndex < static_cast<int>(_linesOffsetX.size()) ? _linesOffsetX[info.lineIndex] : 0.0f;
        // The layout stores the glyph's top left corner and the sprite is placed by its centre: x
        // 10, width 8 and a line offset of 3 give 17; y 40, height 12 and a letter offset of 2
        // give 36.
        letter->setPosition(info.positionX + def.width * 0.5f + lineOffset,
                            info.positionY - def.height * 0.5f + _letterOffsetY);
        letter->setOpacity(_realOpacity);
    }
    if (!letter) return nullptr;
    addChild(letter);
    // The child list owns the letter; the map only finds it again by its index.
    _letters[letterIndex] = letter;
    return letter;
}

// Fits an existing letter to a new layout: the character at its index, the page or the slot may
// all have changed. `letterIndex` must lie within _lettersInfo, which updateLabelLetters checks.
void Label::updateLetterSprite(Sprite* letterSprite, int letterIndex) {
    const LetterInfo& info = _lettersInfo[letterIndex];
    FontLetterDefinition def;
    _fontAtlas->getLetterDefinitionForChar(info.utf16Char, def);
    if (def.textureID >= _batchNodes.size()) return;
    ssize_t index = 0;
    TextureAtlas* atlas = letterAtlas(def.textureID, info.atlasIndex, &index);
    letterSprite->setTextureAtlas(atlas);
    letterSprite->setTexture(_fontAtlas->getTexture(def.textureID));
    if (def.width <= 0 || def.height <= 0) {
        // A glyph without an area has no quad, so the sprite must not be able to write into the
        // atlas.
        letterSprite->setTextureAtlas(nullptr);
        return;
    }
    letterSprite->setTextureRect(Rect(def.U, def.V, def.width, def.height), false, Size(def.width, def.height));
    letterSprite->setTextureAtlas(atlas);
    letterSprite->setAtlasIndex(index);
    const float lineOffset =
        info.lineIndex < static_cast<int>(_linesOffsetX.size()) ? _linesOffsetX[info.lineIndex] : 0.0f;
    letterSprite->setPosition(info.positionX + def.width * 0.5f + lineOffset,
                              info.positionY - def.height * 0.5f + _letterOffsetY);
    updateLetterSpriteScale(letterSprite);
}

void Label::updateLabelLetters() {
    for (auto it = _letters.begin(); it != _letters.end();) {
        const int index = it->first;
        Sprite* letter = it->second;
        if (index >= _lengthOfString || index >= static_cast<int>(_lettersInfo.size())) {
            // Erased before the child is removed, using the iterator erase returns. Node's
            // removeChild is enough because the map entry is already gone.
            it = _letters.erase(it);
            Node::removeChild(letter, true);
            continue;
        }
        updateLetterSprite(letter, index);
        ++it;
    }
}

// --- Batch nodes ---

void Label::clearBatchNodes() {
    // _overflowBatchNodes and _overflowPages run in parallel, so they are emptied together.
    _batchNodes.clear();
    _overflowBatchNodes.clear();
    _overflowPages.clear();
}

// Chain 0 is the page's regular batch node; higher numbers count that page's overflow nodes in
// order of creation. With overflow pages {0, 1, 0}, chain 2 of page 0 is entry 2 and chain 1 of
// page 1 is entry 1.
SpriteBatchNode* Label::batchNodeOf(int page, int chain) {
    if (chain == 0) return page < _batchNodes.size() ? _batchNodes.at(page) : nullptr;
    int seen = 0;
    for (size_t i = 0; i < _overflowPages.size(); ++i) {
        if (_overflowPages[i] == page && ++seen == chain)
            return _overflowBatchNodes.at(static_cast<ssize_t>(i));
    }
    return nullptr;
}

// Walks the page's chain to the first node that is not full and appends one when all are. `chain`
// tells the caller which node it got; null means the page has no batch node or a new one could not
// be made.
SpriteBatchNode* Label::batchNodeWithRoom(int page, int* chain) {
    *chain = 0;
    SpriteBatchNode* batch = batchNodeOf(page, 0);
    while (batch && batch->getTextureAtlas()->getTotalQuads() >= TextureAtlas::MAX_CAPACITY) {
        ++*chain;
        SpriteBatchNode* next = batchNodeOf(page, *chain);
        if (!next) next = addOverflowBatchNode(page, batch->getTexture());
        batch = next;
    }
    return batch;
}

// The node and its page number are appended together because batchNodeOf pairs them by index. The
// flag keeps the message from being repeated for each further node.
SpriteBatchNode* Label::addOverflowBatchNode(int page, Texture2D* texture) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 29);
    if (!batch) return nullptr;
    if (!_overflowLogged) {
        log("Label: more than %ld letters on one atlas page; they continue in further batch nodes",
            static_cast<long>(TextureAtlas::MAX_CAPACITY));
        _overflowLogged = true;
    }
    batch->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
    batch->setPosition(Vec2::ZERO);
    _overflowBatchNodes.pushBack(batch);
    _overflowPages.push_back(page);
    return batch;
}

// Splits a letter's running index into node and slot: MAX_CAPACITY + 5 is slot 5 of chain 1. A
// negative index is passed through unchanged with the page's first atlas.
TextureAtlas* Label::letterAtlas(int page, int atlasIndex, ssize_t* indexInAtlas) {
    const int chain = atlasIndex < 0 ? 0 : static_cast<int>(atlasIndex / TextureAtlas::MAX_CAPACITY);
    *indexInAtlas = atlasIndex < 0 ? atlasIndex : atlasIndex % TextureAtlas::MAX_CAPACITY;
    SpriteBatchNode* batch = batchNodeOf(page, chain);
    return batch ? batch->getTextureAtlas() : nullptr;
}

// Regular pages come first and the overflow nodes after them, which is also the order in which
// they are drawn.
std::vector<TextureAtlas*> Label::allAtlases() const {
    std::vector<TextureAtlas*> atlases;
    atlases.reserve(static_cast<size_t>(_batchNodes.size() + _overflowBatchNodes.size()));
    for (SpriteBatchNode* batch : _batchNodes) atlases.push_back(batch->getTextureAtlas());
    for (SpriteBatchNode* batch : _overflowBatchNodes) atlases.push_back(batch->getTextureAtlas());
    return atlases;
}

void Label::drawAllQuads() {
    for (TextureAtlas* atlas : allAtlases()) atlas->drawQuads();
}

void Label::addQuadCommands(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // One command indexes at most QuadCommand::MAX_QUADS quads, so long text takes several.
    size_t used = 0;
    for (TextureAtlas* atlas : allAtlases()) {
        const ssize_t total = atlas->getTotalQuads();
        // Two and a half times MAX_QUADS takes three commands, the last one half full. An atlas
        // without quads adds none.
        for (ssize_t first = 0; first < total; first += QuadCommand::MAX_QUADS) {
            QuadCommand* command = &_quadCommand;
            if (used > 0) {
                // The first command is the member _quadCommand, so `used` 1 maps to entry 0 here.
                // Entries are reused from frame to frame, and the container must keep them in
                // place as it grows, since earlier ones are already queued by address.
                if (used > _moreQuadCommands.size()) _moreQuadCommands.emplace_back();
                command = &_moreQuadCommands[used - 1];
            }
            ++used;
            const ssize_t count = std::min<ssize_t>(QuadCommand::MAX_QUADS, total - first);
            command->init(_globalZOrder, atlas->getTexture()->getName(), getGLProgramState(), _blendFunc,
                          atlas->getQuads() + first, count, transform, flags);
            renderer->addCommand(command);
        }
    }
}

NS_CC_END

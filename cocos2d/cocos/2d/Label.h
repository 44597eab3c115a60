/*
 * Declares a scene node that turns a string into textured quads or, for platform fonts, into a
 * single sprite. Text and font setters feed the UTF-8 and UTF-16 strings and the dirty flags. The
 * layout steps then turn these into per-letter records, line widths and offsets, and from those
 * into quads in the batch nodes. Visiting and drawing hand the quads to the renderer as commands
 * held in the label itself. Results of a layout, such as the letter records and line widths,
 * describe the last layout that ran, so after a setter they can be stale until a visit or a
 * content-size query.
 */
#pragma once

#include <GLES2/gl2.h>

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "2d/BlendProtocol.h"
#include "2d/FontAtlas.h"
#include "2d/LabelProtocol.h"
#include "2d/Node.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/TTFConfig.h"
#include "base/FontDefinition.h"
#include "base/Vector.h"
#include "renderer/CustomCommand.h"
#include "renderer/QuadCommand.h"

NS_CC_BEGIN

class DrawNode;
class EventListenerCustom;
class Sprite;
class SpriteBatchNode;
class Texture2D;

enum class LabelEffect { NORMAL, OUTLINE, SHADOW, GLOW, ITALICS, BOLD, UNDERLINE, STRIKETHROUGH, ALL };

// The text node. Shows text from a TrueType file (glyphs rasterised on demand into a shared atlas), a
// bitmap font, a char map, or a platform system font rendered whole into one texture. For the three
// atlas kinds it lays out the UTF-16 text itself: line breaks by word or character, alignment, kerning,
// overflow handling and one quad per visible letter in a batch node per atlas page. Layout is lazy:
// setters mark the label dirty and the layout runs at the next visit or content-size query.
class Label : public Node, public LabelProtocol, public BlendProtocol {
public:
    enum class Overflow { NONE, CLAMP, SHRINK, RESIZE_HEIGHT };
    enum class LabelType { TTF, BMFONT, CHARMAP, STRING_TEXTURE };

    // One record per UTF-16 unit of the text, found by its letter index. A fresh record is not
    // valid and has zero positions and indices, so check valid before trusting the rest: an
    // atlasIndex of 0 is also the index of a real quad.
    struct LetterInfo {
        char16_t utf16Char = 0;
        bool valid = false;
        float positionX = 0.0f;
        float positionY = 0.0f;
        int atlasIndex = 0;
        int lineIndex = 0;
    };

    static Label* create();
    static Label* create(const std::string& text, const std::string& font, float fontSize,
                         const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                         TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // This overload takes the text first and the font path second, while the TTFConfig overload
    // and createWithBMFont take the font first. Both are plain strings, so swapping them still
    // compiles.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    static Label* createWithBMFont(const std::string& bmfontPath, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(const std::string& plistFile);

    bool initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                     const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                     TextVAlignment vAlignment = TextVAlignment::TOP);
    bool initWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                     TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);

    // --- Fonts ---
    virtual bool setTTFConfig(const TTFConfig& ttfConfig);
    // Returns a reference to the stored config, not a copy. To change one field, copy the struct,
    // edit the copy and pass it to setTTFConfig.
    virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO,
                                   float fontSize = 0);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& plistFile);
    virtual void setSystemFontName(const std::string& font);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    // Raises a flag and does nothing else: the texture on screen stays as it is until the flag is
    // next acted on.
    virtual void requestSystemFontRefresh() { _systemFontDirty = true; }

    // --- Text ---
    void setString(const std::string& text) override;
    // Gives the UTF-8 form, whose byte offsets are not letter indices. In "né!" the exclamation
    // mark is at byte 3 but is UTF-16 unit 2.
    const std::string& getString() const override { return _utf8Text; }
    int getStringNumLines();
    int getStringLength();
    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }

    // --- Effects ---
    virtual void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    virtual void enableGlow(const Color4B& glowColor);
    void enableItalics();
    void enableBold();
    void enableUnderline();
    void enableStrikethrough();
    virtual void disableEffect();
    virtual void disableEffect(LabelEffect effect);
    // Holds a single value, so it can't report a combination. Shadow, bold and strikethrough have
    // flags of their own and the underline has its node; ask isShadowEnabled about the shadow
    // instead of comparing this with SHADOW.
    LabelEffect getLabelEffectType() const { return _currLabelEffect; }
    const Color4F& getEffectColor() const { return _effectColorF; }
    bool isShadowEnabled() const { return _shadowEnabled; }
    const Size& getShadowOffset() const { return _shadowOffset; }
    float getOutlineSize() const { return _outlineSize; }

    // --- Layout ---
    void setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    // The one-axis setters all end here and pass the stored value for the other axis, so a change
    // of horizontal alignment keeps the vertical one.
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    TextHAlignment getTextAlignment() const { return _hAlignment; }
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const { return _maxLineWidth; }
    // Changes one side and resends the other from the stored fields. On a label of 100 by 50,
    // setWidth(200) becomes setDimensions(200, 50).
    void setWidth(float width) { setDimensions(width, _labelHeight); }
    float getWidth() const { return _labelWidth; }
    void setHeight(float height) { setDimensions(_labelWidth, height); }
    float getHeight() const { return _labelHeight; }
    void setDimensions(float width, float height);
    // Reads _labelDimensions, while getWidth and getHeight read two separate floats. Code that
    // changes the size must update both forms, or these getters disagree.
    const Size& getDimensions() const { return _labelDimensions; }
    void setLineHeight(float height);
    float getLineHeight() const;
    void setLineSpacing(float height);
    float getLineSpacing() const { return _lineSpacing; }
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const { return _additionalKerning; }
    // Stores the flag without marking the content dirty, so the call by itself causes no new
    // layout.
    void setClipMarginEnabled(bool clipEnabled) { _clipEnabled = clipEnabled; }
    bool isClipMarginEnabled() const { return _clipEnabled; }
    void enableWrap(bool enable);
    bool isWrapEnabled() const { return _enableWrap; }
    void setOverflow(Overflow overflow);
    Overflow getOverflow() const { return _overflow; }
    float getRenderingFontSize() const;

    LabelType getLabelType() const { return _currentLabelType; }
    FontAtlas* getFontAtlas() { return _fontAtlas; }
    // A reference to the live vector, which the next layout rewrites. Don't keep it, or pointers
    // into it, across a text or font change. Query the content size first if a setter has run
    // since the last visit.
    const std::vector<LetterInfo>& getLettersInfo() const { return _lettersInfo; }
    const std::vector<float>& getLinesWidth() const { return _linesWidth; }
    const std::vector<float>& getLinesOffsetX() const { return _linesOffsetX; }
    float getLetterOffsetY() const { return _letterOffsetY; }
    float getTextDesiredHeight() const { return _textDesiredHeight; }
    const Vector<SpriteBatchNode*>& getBatchNodes() const { return _batchNodes; }
    Sprite* getTextSprite() const { return _textSprite; }
    Sprite* getShadowSprite() const { return _shadowNode; }
    DrawNode* getUnderlineNode() const { return _underlineNode; }

    virtual Sprite* getLetter(int lettetIndex);
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override;
    virtual void setFontDefinition(const FontDefinition& textDefinition);
    // Builds a new struct on each call and returns it by value. Editing the result has no effect
    // on the label until it is passed to setFontDefinition.
    FontDefinition getFontDefinition() const { return _getFontDefinition(); }
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);
    virtual void updateContent();

    // --- Node ---
    std::string getDescription() const override;
    void setGlobalZOrder(float globalZOrder) override;
    // Const in signature, yet it can run a pending layout, so a call may change the letter
    // records, lines and quads. Keep that in mind when calling it from inside a layout step.
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    using Node::removeChild;
    // A letter sprite can also be listed in _letters, which holds plain pointers. An entry there
    // must not outlive its sprite, so removal has to deal with the map as well as the child list.
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

    // --- Layout steps, open to subclasses that replace alignText ---
    virtual bool alignText();
    void computeHorizontalKernings(const std::u16string& stringToRender);
    bool multilineTextWrapByWord();
    bool multilineTextWrapByChar();
    // The callback has the same parameters and result as getFirstWordLen and getFirstCharLen: the
    // text, a start index and the text length, giving the length of the next run to keep together.
    // That choice is what separates wrapping by word from wrapping by character.
    bool multilineTextWrap(const std::function<int(const std::u16string&, int, int)>& lambda);
    int getFirstWordLen(const std::u16string& utf16Text, int startIndex, int textLen);
    int getFirstCharLen(const std::u16string& utf16Text, int startIndex, int textLen);
    void recordLetterInfo(const Vec2& point, char16_t utf16Char, int letterIndex, int lineIndex);
    // Takes no point and no line, unlike recordLetterInfo, but still needs the letter index, so
    // that records stay aligned with the characters of the text.
    void recordPlaceholderInfo(int letterIndex, char16_t utf16Char);
    void updateBMFontScale();
    void computeAlignmentOffset();
    bool updateQuads();
    void updateLetterSpriteScale(Sprite* sprite);
    bool isVerticalClamp();
    bool isHorizontalClamp();
    // Takes a test without arguments that returns bool, the same shape as isVerticalClamp and
    // isHorizontalClamp, so the caller picks which kind of overflow drives the shrinking.
    void shrinkLabelToContentSize(const std::function<bool()>& lambda);
    void scaleFontSizeDown(float fontSize);
    void restoreFontSize();
    void rescaleWithOriginalFontSize();

    Label(TextHAlignment hAlignment = TextHAlignment::LEFT, TextVAlignment vAlignment = TextVAlignment::TOP);
    ~Label() override;

protected:
    void onDraw(const Mat4& transform, bool transformUpdated);
    void onDrawShadow(GLProgram* glProgram, const Color4F& shadowColor);
    void drawSelf(bool visibleByCamera, Renderer* renderer, uint32_t flags);
    // Not virtual, in contrast to setTTFConfig, so calling it does not pass through a subclass
    // override.
    bool setTTFConfigInternal(const TTFConfig& ttfConfig);
    void setBMFontSizeInternal(float fontSize);
    void reset();
    FontDefinition _getFontDefinition() const;
    virtual void updateShaderProgram();
    void updateColor() override;
    void createSpriteForSystemFont(const FontDefinition& fontDef);
    void createShadowSpriteForSystemFont(const FontDefinition& fontDef);
    void updateLabelLetters();
    void drawUnderline();
    void updateLetterSprite(Sprite* letterSprite, int letterIndex);
    void dropAtlas();
    void clearBatchNodes();
    // The batch node of a page that holds its quads from chain × TextureAtlas::MAX_CAPACITY on; null
    // when there is none.
    SpriteBatchNode* batchNodeOf(int page, int chain);
    // The first batch node of the page's chain that has room, made when all are full.
    SpriteBatchNode* batchNodeWithRoom(int page, int* chain);
    SpriteBatchNode* addOverflowBatchNode(int page, Texture2D* texture);
    // The atlas of a laid-out letter and the index of its quad inside that atlas.
    TextureAtlas* letterAtlas(int page, int atlasIndex, ssize_t* indexInAtlas);
    // The vector is new but its pointers are borrowed from the batch nodes, so don't hold on to it
    // once those nodes are cleared.
    std::vector<TextureAtlas*> allAtlases() const;
    void drawAllQuads();
    void addQuadCommands(Renderer* renderer, const Mat4& transform, uint32_t flags);

    LabelType _currentLabelType = LabelType::STRING_TEXTURE;
    bool _contentDirty = false;
    // The same text as _utf8Text in another encoding, so the two must change together. Layout
    // indices count units of this string; a character outside the basic plane, such as most emoji,
    // takes two units and so two indices.
    std::u16string _utf16Text;
    std::string _utf8Text;
    int _numberOfLines = 0;
    std::string _bmFontPath;
    TTFConfig _fontConfig;
    float _outlineSize = 0.0f;
    bool _systemFontDirty = false;
    std::string _systemFont = "Helvetica";
    float _systemFontSize = 12.0f;
    Sprite* _textSprite = nullptr;
    Sprite* _shadowNode = nullptr;
    FontAtlas* _fontAtlas = nullptr;
    Vector<SpriteBatchNode*> _batchNodes;
    // An atlas holds at most TextureAtlas::MAX_CAPACITY quads: a page with more letters continues in
    // these batch nodes (with the page each continues, in chain order). A letter's atlasIndex counts
    // across its page's chain.
    Vector<SpriteBatchNode*> _overflowBatchNodes;
    // Runs parallel to _overflowBatchNodes, so entries must be added and removed in both. With
    // pages 0, 1, 0, the first and third nodes are chains 1 and 2 of page 0, and the second is
    // chain 1 of page 1.
    std::vector<int> _overflowPages;
    // The renderer keeps pointers to queued commands until it draws them. A deque doesn't move its
    // elements when it grows at the end, while a vector could, leaving queued pointers dangling.
    std::deque<QuadCommand> _moreQuadCommands;
    bool _overflowLogged = false;
    std::vector<LetterInfo> _lettersInfo;
    Sprite* _reusedLetter = nullptr;
    Rect _reusedRect;
    int _lengthOfString = 0;
    float _lineHeight = 0.0f;
    float _lineSpacing = 0.0f;
    float _additionalKerning = 0.0f;
    // A bare array that carries no length, so its size has to follow the text it was computed for.
    // Null means there are no kernings.
    int* _horizontalKernings = nullptr;
    bool _lineBreakWithoutSpaces = false;
    float _maxLineWidth = 0.0f;
    Size _labelDimensions;
    float _labelWidth = 0.0f;
    float _labelHeight = 0.0f;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    float _textDesiredHeight = 0.0f;
    std::vector<float> _linesWidth;
    std::vector<float> _linesOffsetX;
    float _letterOffsetY = 0.0f;
    float _tailoredTopY = 0.0f;
    float _tailoredBottomY = 0.0f;
    LabelEffect _currLabelEffect = LabelEffect::NORMAL;
    Color4F _effectColorF = Color4F::BLACK;
    Color4B _textColor = Color4B::WHITE;
    // The text colour again as floats, where byte 255 is 1.0. Both forms start white and must be
    // updated together.
    Color4F _textColorF = Color4F::WHITE;
    QuadCommand _quadCommand;
    // A member and not a local, because the renderer runs the command after draw has returned. The
    // same holds for _quadCommand.
    CustomCommand _customCommand;
    Mat4 _shadowTransform;
    // -1 is the location OpenGL gives for a uniform that isn't there, and setting a uniform at -1
    // is ignored without an error. Locations belong to one program, so they must be looked up
    // again when the shader changes.
    GLint _uniformEffectColor = -1;
    GLint _uniformTextColor = -1;
    bool _useDistanceField = false;
    bool _useA8Shader = false;
    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;
    // The shadow colour is kept as floats, and also split into _shadowColor3B and _shadowOpacity,
    // the form in which a sprite takes colour and opacity. Keep all three in step.
    Color4F _shadowColor4F;
    Color3B _shadowColor3B;
    uint8_t _shadowOpacity = 0;
    bool _clipEnabled = false;
    bool _blendFuncDirty = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _insideBounds = true;
    bool _isOpacityModifyRGB = false;
    // Letter sprites by letter index. The map takes no reference on them, unlike the cocos2d
    // Vector used for the batch nodes, so it can't keep a sprite alive.
    std::unordered_map<int, Sprite*> _letters;
    EventListenerCustom* _purgeTextureListener = nullptr;
    EventListenerCustom* _resetTextureListener = nullptr;
    bool _enableWrap = true;
    // Starts at -1, which is no real size and so can stand for a size that has not been set.
    float _bmFontSize = -1.0f;
    float _bmfontScale = 1.0f;
    Overflow _overflow = Overflow::NONE;
    float _originalFontSize = 0.0f;
    bool _boldEnabled = false;
    DrawNode* _underlineNode = nullptr;
    bool _strikethroughEnabled = false;

private:
    // Copying would leave two labels with the same raw pointers, among them the kerning array and
    // the child sprites.
    CC_DISALLOW_COPY_AND_ASSIGN(Label);
};

NS_CC_END

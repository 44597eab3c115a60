/*
 * Declares a node that takes text, font and blend settings and keeps one Label pointer, which
 * getRenderLabel hands out. Settings come in together through a factory or initWithString, or
 * singly through the setters, while the size, bounding-box and visit overrides replace what Node
 * would otherwise do.
 */
#pragma once

#include <string>

#include "2d/BlendProtocol.h"
#include "2d/LabelProtocol.h"
#include "2d/Node.h"
#include "base/FontDefinition.h"

NS_CC_BEGIN

class Label;

// The older text-node interface (font name, size, dimensions, alignments, flips) over one inner
// system-font Label; its content size follows the inner label's.
class LabelTTF : public Node, public LabelProtocol, public BlendProtocol {
public:
    static LabelTTF* create();
    // Text is centred by default here, whereas initWithString defaults to LEFT, so code moving
    // from one to the other must pass the alignment to keep its layout.
    static LabelTTF* create(const std::string& string, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::CENTER,
                            TextVAlignment vAlignment = TextVAlignment::TOP);
    // The definition is a non-const reference, so the caller needs a named object; a temporary
    // does not bind.
    static LabelTTF* createWithFontDefinition(const std::string& string, FontDefinition& textDefinition);

    bool initWithString(const std::string& string, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                        TextVAlignment vAlignment = TextVAlignment::TOP);

    void setString(const std::string& label) override;
    const std::string& getString() const override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;
    virtual void setFlippedX(bool flippedX);
    virtual void setFlippedY(bool flippedY);

    void setHorizontalAlignment(TextHAlignment alignment);
    void setVerticalAlignment(TextVAlignment alignment);
    void setDimensions(const Size& dim);
    void setFontSize(float fontSize);
    void setFontName(const std::string& fontName);
    // Label is only forward-declared above, so a caller that uses the result must include its
    // header.
    Label* getRenderLabel() const { return _renderLabel; }

    std::string getDescription() const override;
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    LabelTTF();
    ~LabelTTF() override = default;

    // It has no initialiser here, so the constructor has to set it before anything reads it.
    Label* _renderLabel;
    bool _contentDirty = false;
};

NS_CC_END

#pragma once

#include <string>

#include "2d/AtlasNode.h"
#include "2d/LabelProtocol.h"

NS_CC_BEGIN

// A simple text node over a char map: one quad per byte of its string, cells side by side.
class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    static LabelAtlas* create();
    static LabelAtlas* create(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                              int startCharMap);

    bool initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                        int startCharMap);

    void updateAtlasValues() override;
    void setString(const std::string& label) override;
    const std::string& getString() const override { return _string; }
    std::string getDescription() const override;

protected:
    LabelAtlas() = default;
    void updateColor() override;

    std::string _string;
    int _mapStartChar = 0;
};

NS_CC_END

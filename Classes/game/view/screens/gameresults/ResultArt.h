#pragma once

#include <string>

namespace cocos2d {
class ParticleSystemQuad;
class Sprite;
namespace ui {
class Scale9Sprite;
}
}  // namespace cocos2d

// Art of the result scenes and layers by sprite-frame name. A frame missing from the loaded sheets
// gives an empty node of the same kind (logged), so that a show still runs its timeline.
class ResultArt {
public:
    static cocos2d::Sprite* sprite(const std::string& frame);
    static cocos2d::ui::Scale9Sprite* nineSlice(const std::string& frame);
    // The particle system of the property list, or null when the list cannot be read.
    static cocos2d::ParticleSystemQuad* particles(const std::string& plist);
    // The host bridge's text of the key in the table.
    static std::string hostText(const char* table, const char* key);
    // The board a chat click is tracked for: "Playback", "Guess" or empty.
    static std::string boardModeText();
};

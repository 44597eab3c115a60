#pragma once

#include <string>

#include "math/Vec2.h"

namespace cocos2d {
class ParticleSystemQuad;
class Sprite;
namespace ui {
class Scale9Sprite;
}
}  // namespace cocos2d

// Art of the result scenes and layers by sprite-frame name. A frame missing from the loaded sheets
// gives an empty node of the same kind (logged), so that a show still runs its timeline.
class SpriteWithInheritedOpacity;
class UserData;

class ResultArt {
public:
    static cocos2d::Sprite* sprite(const std::string& frame);
    static cocos2d::ui::Scale9Sprite* nineSlice(const std::string& frame);
    // The particle system of the property list, or null when the list cannot be read.
    static cocos2d::ParticleSystemQuad* particles(const std::string& plist);
    // A player's picture in its frame with the name under it, at `position` on the layer's card,
    // the name as wide as 0.4 of the card.
    static SpriteWithInheritedOpacity* avatarHolder(const std::string& frame, UserData* user,
                                                    const cocos2d::Vec2& position, float cardWidth);
    // The host bridge's text of the key in the table.
    static std::string hostText(const char* table, const char* key);
    // The board a chat click is tracked for: "Playback", "Guess" or empty.
    static std::string boardModeText();
};

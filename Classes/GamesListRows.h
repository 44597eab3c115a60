#pragma once

#include <cstdint>
#include <string>

#include "game/ui/_textProperties.h"

namespace cocos2d {
class Sprite;
}
class GameData;
class UserData;

// What the two games-list sections show alike in a game's row.
class GamesListRows {
public:
    // The opponent's name: the social name when set, else the user name, cut to 12 bytes; "Loading..."
    // while the record has no user name yet; the default name without a record.
    static std::string FirstLine(const UserData* opponent);
    // "LastMoveTime", or "CreationTime" before the first move.
    static int32_t LastActivity(const GameData& game);
    // The opponent's social id: the registry's mapping, else the one in the record.
    static uint64_t SocialId(const UserData& opponent);
    // The cached picture of the social id as a new sprite, or null (a download is asked for then).
    static cocos2d::Sprite* CachedPicture(uint64_t socialId);
    static bool HasCachedPicture(uint64_t socialId);
    static void RequestPicture(uint64_t socialId);

    static _textProperties TitleStyle();
    static _textProperties NameStyle();
    static _textProperties DetailStyle();
};

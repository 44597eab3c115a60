/*
 * Gives games-list rows their shared texts, styles and pictures through static functions that keep
 * no state of their own. For a picture, SocialId finds the id, CachedPicture looks it up and
 * RequestPicture starts a download; the caller joins these steps.
 */
#include "GamesListRows.h"

#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "ImageCache.h"
#include "LocalizationManager.h"
#include "UserManager.h"
#include "Util.h"
#include "game/model/GameData.h"
#include "game/model/UserData.h"

USING_NS_CC;

// The user name is tested before the social name is looked at, so a record with a social name but
// no user name still shows "Loading...".
std::string GamesListRows::FirstLine(const UserData* opponent) {
    if (opponent == nullptr) return LocalizationManager::GetInstance()->GetLanguageString("userstate.default_username");
    if (opponent->GetUserName().empty()) return "Loading...";
    const std::string& social = opponent->GetFacebookName();
    return Util::GetTruncatedString(social.empty() ? opponent->GetUserName() : social);
}

int32_t GamesListRows::LastActivity(const GameData& game) {
    return game.GetLastMoveTime() != 0 ? game.GetLastMoveTime() : game.GetCreationTime();
}

// 0 stands for no id. The result can itself be 0 when neither source knows one, and RequestPicture
// ignores that value.
uint64_t GamesListRows::SocialId(const UserData& opponent) {
    const uint64_t mapped = UserManager::GetInstance()->GetFacebookIDByID(opponent.GetUserID());
    return mapped != 0 ? mapped : opponent.GetFacebookID();
}

bool GamesListRows::HasCachedPicture(uint64_t socialId) {
    return ImageCache::GetInstance()->hasImageInCache(static_cast<long long>(socialId));
}

// Makes a new sprite on the cached frame because a node can have only one parent; the cache's own
// sprite stays free for other rows. Null means nothing is cached, and no download is started here.
Sprite* GamesListRows::CachedPicture(uint64_t socialId) {
    Sprite* cached = ImageCache::GetInstance()->getSpriteForId(static_cast<long long>(socialId));
    return cached != nullptr ? Sprite::createWithSpriteFrame(cached->getSpriteFrame()) : nullptr;
}

void GamesListRows::RequestPicture(uint64_t socialId) {
    if (socialId != 0) ImageCache::GetInstance()->cacheImageForFBId(socialId);
}

_textProperties GamesListRows::TitleStyle() {
    return _textProperties(Fonts::GOTHAM_BLACK, 10, Color3B::WHITE);
}

_textProperties GamesListRows::NameStyle() {
    return _textProperties(Fonts::GOTHAMNARROW_BOLD, 8, Color3B(DisplaySettings::ColorDefaultGray));
}

_textProperties GamesListRows::DetailStyle() {
    return _textProperties(Fonts::GOTHAMNARROW_MEDIUM, 7, Color3B(DisplaySettings::ColorLightGray));
}

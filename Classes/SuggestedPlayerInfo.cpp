/*
 * Fills the record of one suggested-player row from a user id, a social id and the kind of row.
 * The kind decides whether the name comes from the game's user record or from the social friend
 * list.
 */
#include "SuggestedPlayerInfo.h"

#include "FacebookImpl.h"
#include "FriendLetters.h"
#include "ImageCache.h"
#include "UserManager.h"
#include "Util.h"
#include "game/model/UserData.h"

namespace {

// The first whole character of the text; "" when it starts with none.
std::string FirstCharacterOf(const std::string& text) {
    const char32_t letter = FriendLetters::First(text);
    return letter != 0 ? FriendLetters::Encode(letter) : std::string();
}

}  // namespace

void SuggestedPlayerInfo::SetUserInfo(uint64_t user, uint64_t social, PlayerType playerType) {
    userId = user;
    socialId = social;
    type = playerType;
    // A reused record must not keep its former name. The name stays empty when neither source
    // knows the player.
    name.clear();
    if (socialId == 0 || type != Suggested) {
        if (UserData* record = UserManager::GetInstance()->GetUserData(userId)) {
            ImageCache::GetInstance()->cacheImageForFBId(record->GetFacebookID());
            name = Util::GetTruncatedString(record->GetDisplayUserName());
        }
    } else {
        // The friend list keeps its ids as text, so the number is converted once and compared as
        // text.
        const std::string idText = std::to_string(socialId);
        for (const FacebookImpl::UserInfo* friendInfo : FacebookImpl::GetInstance()->GetFriendList()) {
            if (friendInfo == nullptr || friendInfo->id != idText) continue;
            ImageCache::GetInstance()->cacheImageForFBId(socialId);
            name = friendInfo->firstName + " " + FirstCharacterOf(friendInfo->lastName) + ".";
            break;
        }
    }
    // The last tag covers InvitedByMe and Unknown alike.
    trackingTag = type == Suggested ? "suggested" : type == InvitedMe ? "invtee" : "invter";
}

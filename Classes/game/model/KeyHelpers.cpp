/*
 * Derives the keys of a game's related blobs by taking the unique id out of its game key and
 * putting the local user's id and a new name in front.
 */
#include "game/model/KeyHelpers.h"

#include <cstdio>

#include "GameSettings.h"

namespace {

// Keys are formed in a buffer of this size: a longer result is cut.
constexpr size_t kKeyBufferSize = 256;

// Keeps at most 255 characters, leaving room for a terminator in a buffer of 256.
std::string Cut(const std::string& key) {
    return key.size() < kKeyBufferSize ? key : key.substr(0, kKeyBufferSize - 1);
}

}  // namespace

std::string KeyHelpers::UniqueIDFromKey(const std::string& key) {
    // Only the first "_" splits, so "5:game_ab_c" gives "ab_c".
    const size_t mark = key.find('_');
    return mark == std::string::npos ? std::string() : key.substr(mark + 1);
}

std::string KeyHelpers::NudgeKeyFromGameKey(const std::string& gameKey) {
    const std::string unique = UniqueIDFromKey(gameKey);
    if (unique.empty()) return {};
    return Cut(std::to_string(GameSettings::GetMobileUserID()) + ":nudge_" + unique);
}

std::string KeyHelpers::CustomKeyFromGameKey(const std::string& gameKey, const std::string& name) {
    const std::string unique = UniqueIDFromKey(gameKey);
    if (unique.empty() || name.empty()) return {};
    return Cut(std::to_string(GameSettings::GetMobileUserID()) + ":" + name + "_" + unique);
}

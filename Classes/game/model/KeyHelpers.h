#pragma once

#include <string>

// Keys of a game's blobs, made from its game key "<creator>:game_<unique id>".
class KeyHelpers {
public:
    // The text after the key's first "_"; empty without one.
    static std::string UniqueIDFromKey(const std::string& key);
    // "<local user>:nudge_<unique id>"; empty when the unique id is.
    static std::string NudgeKeyFromGameKey(const std::string& gameKey);
    // "<local user>:<name>_<unique id>"; empty when either is.
    static std::string CustomKeyFromGameKey(const std::string& gameKey, const std::string& name);
};

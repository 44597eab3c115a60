#pragma once

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/Ref.h"

// Two notifications carry a value where the others carry an object: "SubmitGuess" the guess's
// characters and "ModelStateChange" the new state number. Posters wrap and observers read them only
// here, so that no observer takes such an object for a GameboardNotification.
namespace GameboardNotificationObjects {

inline cocos2d::Ref* wrapGuess(const char* characters) {
    return reinterpret_cast<cocos2d::Ref*>(const_cast<char*>(characters));
}
// Null when the post carried nothing.
inline const char* readGuess(cocos2d::Ref* object) {
    return reinterpret_cast<const char*>(object);
}

// Whether a guess spells the word: the rack spells with the word's letters upper-cased byte by byte,
// and the word lists hold lower case.
inline bool guessSpells(const char* guess, const std::string& word) {
    if (guess == nullptr) return false;
    std::string spelt = word;
    for (char& byte : spelt) byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
    return std::strncmp(guess, spelt.c_str(), spelt.size()) == 0;
}

inline cocos2d::Ref* wrapState(int32_t state) {
    return reinterpret_cast<cocos2d::Ref*>(static_cast<intptr_t>(state));
}
inline int32_t readState(cocos2d::Ref* object) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(object));
}

}  // namespace GameboardNotificationObjects

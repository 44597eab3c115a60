#pragma once

#include <functional>
#include <string>

// The phone's photo-library permission, the only one the game asks for (the name passed is not looked
// at). This build's answer comes from CC_PHOTOS: "granted" (the default), "denied", or a question still to
// ask: "ask" shows a placeholder prompt and waits for the player, "ask-allow" and "ask-deny" show it and
// answer by themselves after 0.5 s of scheduler time. The answer is kept in the writable folder, so that
// the question is asked once.
class PermissionRequester {
public:
    using Answer = std::function<void(bool granted, bool refusedNow)>;

    static constexpr const char* kPromptName = "StandInPhotosPrompt";
    static constexpr const char* kAllowName = "OK";
    static constexpr const char* kDenyName = "Don't Allow";
    static constexpr const char* kAnswerFile = "photos-permission.txt";
    static constexpr float kAutoAnswerSeconds = 0.5f;

    // Reads CC_PHOTOS, telling a bad value at start-up rather than at the first question.
    static bool Init();
    static bool checkPermission(const std::string& name);
    // Decided already: the answer at once (authorised, false). Otherwise the question is asked and its
    // answer, (true, false) or (false, true), goes to the callback of the latest request.
    static void requestPermission(const std::string& name, Answer callback);
};

#pragma once

// The system's in-app review prompt, from OS 10.3 on (CC_OS_VERSION). This build's prompt is a
// placeholder that rates nothing: five grey stars and "Not Now", over everything, taking every touch.
class RatingController {
public:
    static constexpr const char* kPromptName = "StandInReviewPrompt";
    static constexpr const char* kCloseName = "Not Now";

    // The OS version read as a number is at least 10.3 ("10.2.1" reads as 10.2).
    static bool canShowNewRatingPopup();
    static void show();
};

#include "RatingController.h"

#include <cstdlib>
#include <string>

#include "DeviceID.h"
#include "PlaceholderSheet.h"

namespace {

constexpr double kFirstReviewPromptVersion = 10.3;

}  // namespace

bool RatingController::canShowNewRatingPopup() {
    const std::string version = DeviceID::GetOsVersion();
    // Compared with a margin: 10.3 read from text is a hair below the constant 10.3 on some platforms.
    return std::strtod(version.c_str(), nullptr) >= kFirstReviewPromptVersion - 1e-9;
}

void RatingController::show() {
    PlaceholderSheet::Show(kPromptName, {"Enjoying the game?", "Tap a star to rate it.", "* * * * *"},
                           {{kCloseName, nullptr}});
}

/*
 * Answers photo permission from a switch setting instead of a system dialog. checkPermission only
 * reads the status, while requestPermission answers at once when it is settled and otherwise shows
 * a prompt. The prompt's buttons, or a timer for the self-answering settings, end in answerPhotos,
 * which writes the answer to a file that later status reads use, then runs the waiting callback.
 */
#include "PermissionRequester.h"

#include <cstdlib>
#include <fstream>
#include <utility>

#include "2d/Scene.h"
#include "PlaceholderSheet.h"
#include "SchedulerDelay.h"
#include "StandInSwitch.h"
#include "base/Director.h"
#include "platform/FileUtils.h"

using namespace cocos2d;

namespace {

enum class PhotosStatus { NotDetermined, Authorized, Denied };

// There is one slot, so the latest request's callback is the one that gets the answer.
PermissionRequester::Answer& pendingAnswer() {
    static PermissionRequester::Answer answer;
    return answer;
}

// A question is on screen or waiting for its answer.
bool photosAsking = false;

std::string photosSetting() {
    return StandInSwitch::Read("CC_PHOTOS", {"granted", "denied", "ask", "ask-allow", "ask-deny"}, "granted");
}

std::string photosAnswerPath() {
    return FileUtils::getInstance()->getWritablePath() + PermissionRequester::kAnswerFile;
}

PhotosStatus photosStatus() {
    const std::string setting = photosSetting();
    if (setting == "denied") return PhotosStatus::Denied;
    // The three settings starting with "ask" go on to the kept answer; what remains is "granted".
    if (setting.rfind("ask", 0) != 0) return PhotosStatus::Authorized;
    std::ifstream file(photosAnswerPath());
    std::string kept;
    std::getline(file, kept);
    if (kept == "granted") return PhotosStatus::Authorized;
    if (kept == "denied") return PhotosStatus::Denied;
    // A missing file leaves the text empty and ends here, so the question is put.
    return PhotosStatus::NotDetermined;
}

void answerPhotos(bool granted) {
    photosAsking = false;
    std::ofstream(photosAnswerPath(), std::ios::trunc) << (granted ? "granted" : "denied") << '\n';
    // The slot is emptied before the call, so a callback that makes a new request does not have
    // its own callback wiped afterwards.
    PermissionRequester::Answer answer = std::move(pendingAnswer());
    pendingAnswer() = nullptr;
    // The second argument is true only for a refusal given just now; requestPermission passes
    // false for one settled earlier.
    if (answer) answer(granted, !granted);
}

// The question over the running scene, taking every touch until it is answered.
void showPhotosPrompt() {
    PlaceholderSheet::Show(PermissionRequester::kPromptName,
                           {"\"Sketchara\" would like to access your photos"},
                           {{PermissionRequester::kDenyName, [] { answerPhotos(false); }},
                            {PermissionRequester::kAllowName, [] { answerPhotos(true); }}});
}

// The placeholder answers by itself: the prompt goes with its answer.
void answerPhotosLater(bool granted) {
    SchedulerDelay::Run(PermissionRequester::kAutoAnswerSeconds, [granted] {
        // The scene is looked up when the timer fires, since it may have changed or gone by then.
        if (Scene* scene = Director::getInstance()->getRunningScene())
            if (Node* prompt = scene->getChildByName(PermissionRequester::kPromptName))
                prompt->removeFromParentAndCleanup(true);
        answerPhotos(granted);
    });
}

}  // namespace

bool PermissionRequester::Init() {
    photosSetting();
    return true;
}

bool PermissionRequester::checkPermission(const std::string&) {
    return photosStatus() == PhotosStatus::Authorized;
}

void PermissionRequester::requestPermission(const std::string&, Answer callback) {
    const PhotosStatus status = photosStatus();
    if (status != PhotosStatus::NotDetermined) {
        if (callback) callback(status == PhotosStatus::Authorized, false);
        return;
    }
    pendingAnswer() = std::move(callback);
    // A question already on screen serves this request too, without a second prompt.
    if (photosAsking) return;
    photosAsking = true;
    showPhotosPrompt();
    const std::string setting = photosSetting();
    if (setting == "ask-allow") answerPhotosLater(true);
    if (setting == "ask-deny") answerPhotosLater(false);
}

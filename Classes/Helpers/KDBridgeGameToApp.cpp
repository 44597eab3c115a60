/*
 * Answers the game's word-list and drawing-tool questions without keeping any state. Callers fetch
 * the one shared object through getBridge and call its virtual methods. Recording a word or
 * category changes nothing, so the exclusion list stays empty and both count queries return the
 * same constant text afterwards.
 */
#include "Helpers/KDBridgeGameToApp.h"

#include "platform/FileUtils.h"

namespace {

// Both categories counted once, so that the category choice weighs them alike.
constexpr const char* kCategoryCounts = "[ { \"id\" : 1, \"count\" : 1 }, { \"id\" : 2, \"count\" : 1 } ]";

}  // namespace

KDBridgeGameToApp* KDBridgeGameToApp::getBridge() {
    // Built once, on the first call, and never deleted, so the pointer stays valid until the
    // process ends.
    static KDBridgeGameToApp* bridge = new KDBridgeGameToApp();
    return bridge;
}

std::string KDBridgeGameToApp::getWordListPath(const char* name) {
    // The name goes in unchanged: "en" gives a path ending in /downloads/special_wordlist_en.db.
    // Nothing checks that the file exists, and name must not be null.
    return cocos2d::FileUtils::getInstance()->getWritablePath() + "/downloads/special_wordlist_" + name +
           ".db";
}

std::vector<int> KDBridgeGameToApp::getWordExclusionList(const std::string&) {
    return {};
}
void KDBridgeGameToApp::setWordSeen(int) {}
void KDBridgeGameToApp::setWordDrawn(int) {}
void KDBridgeGameToApp::setWordGuessed(int, bool) {}
void KDBridgeGameToApp::setCategoryUsed(int) {}
void KDBridgeGameToApp::setCategoryShown(int) {}
std::string KDBridgeGameToApp::getCategoryUsedCount() {
    return kCategoryCounts;
}
std::string KDBridgeGameToApp::getCategoryShownCount() {
    return kCategoryCounts;
}
std::string KDBridgeGameToApp::getDailyGuessData() {
    return {};
}
std::string KDBridgeGameToApp::getDailyDrawData() {
    return {};
}
std::string KDBridgeGameToApp::getQueuedGuessData() {
    return {};
}
std::string KDBridgeGameToApp::getGuessChallengeData() {
    return {};
}
void KDBridgeGameToApp::completeDailyDraw() {}
void KDBridgeGameToApp::completeDailyGuess(bool) {}
void KDBridgeGameToApp::completeQueuedGuess(bool) {}
void KDBridgeGameToApp::completeGuessChallenge(long) {}
std::string KDBridgeGameToApp::getPromotedInkPack(int) {
    return {};
}
std::string KDBridgeGameToApp::getInksForPack(const std::string&) {
    return {};
}
std::string KDBridgeGameToApp::getToolConfiguration() {
    return "{}";
}

/*
 * Holds the pointer to the bridge in use and the default body of each service. A caller goes
 * through getBridge, which falls back to one lazily built default object unless setBridge has
 * installed another, and then calls virtual methods on the result. Most defaults drop their
 * arguments and return an empty, zero or false value. A few do more: they echo an argument,
 * forward to another method, report a user as followed, or delete a file. No default remembers
 * anything between calls, so a setter never affects a later getter.
 */
#include "Helpers/TRQBridgeGameToApp.h"

#include <cstdio>

namespace {

// Null only until the first getBridge or setBridge call. It never owns its object, and it is read
// and written without a lock, so installing and looking up a bridge belong on one thread.
TRQBridgeGameToApp* currentBridge = nullptr;

// Kept apart from getBridge so that setBridge(nullptr) returns to this same object instead of
// making a second one. It is never deleted, so pointers to it stay valid for the life of the
// process.
TRQBridgeGameToApp* defaultBridge() {
    static TRQBridgeGameToApp* bridge = new TRQBridgeGameToApp();
    return bridge;
}

}  // namespace

TRQBridgeGameToApp* TRQBridgeGameToApp::getBridge() {
    // A bridge installed before the first lookup is kept, and in that case the default object is
    // not even built.
    if (!currentBridge) currentBridge = defaultBridge();
    return currentBridge;
}

void TRQBridgeGameToApp::setBridge(TRQBridgeGameToApp* bridge) {
    // The bridge being replaced is not deleted. Whoever installed it must keep it alive while it
    // is current, and for as long as any caller still holds a pointer obtained from getBridge.
    currentBridge = bridge ? bridge : defaultBridge();
}

int64_t TRQBridgeGameToApp::getDeviceTotalMemory() {
    // Zero stands for no figure at all, so a caller comparing it with a memory threshold lands on
    // the low side.
    return 0;
}
void TRQBridgeGameToApp::returnToMenu() {}
void TRQBridgeGameToApp::returnToMenuAndShowInterstitial(const std::string&) {
    // The call is virtual, so a host that overrides only returnToMenu also receives this request;
    // the placement is dropped on the way.
    returnToMenu();
}
void TRQBridgeGameToApp::returnToItemDetail(const std::string&, bool) {}
void TRQBridgeGameToApp::returnToItemLikes(const std::string&) {}
void TRQBridgeGameToApp::returnToUserDetails(const std::string&) {}
void TRQBridgeGameToApp::returnToMenuWithMatchId(const std::string&) {}
// The callback is taken by value and destroyed on return without being run. Code that continues
// only from inside its callback therefore stops here; the same holds for the other methods that
// take a Delegate.
void TRQBridgeGameToApp::setLanguage(Delegate) {}
void TRQBridgeGameToApp::chooseRecycleDrawing(Delegate) {}
void TRQBridgeGameToApp::notifyGameInitialized() {}
void TRQBridgeGameToApp::showChat(const std::string&, Delegate) {}
int TRQBridgeGameToApp::getNumUnreadChats() {
    return 0;
}
void TRQBridgeGameToApp::showShop(int, int, Delegate) {}
void TRQBridgeGameToApp::sendHardwareInfo(const std::string&) {}
void TRQBridgeGameToApp::showConfirmation(Delegate, bool, const std::string&, const std::string&,
                                          const std::string&) {}
void TRQBridgeGameToApp::showImagePicker(Delegate, bool, bool, float, float) {}
void TRQBridgeGameToApp::showPurchaseConfirmation(Delegate, const std::string&) {}
std::string TRQBridgeGameToApp::getVeryShortStringValue(int) {
    return {};
}
std::string TRQBridgeGameToApp::getLocalizedString(const std::string&, const std::string& key) {
    // The key doubles as the text, whatever the table: asking for "ok" gives "ok". A caller thus
    // gets something to display unless the key itself is empty.
    return key;
}
// Unlike getLocalizedString, the formatting variants return empty text, not the key, and
// substitute no placeholder. A caller that needs visible text has to handle the empty result.
std::string TRQBridgeGameToApp::formatLocalizedStringWithName(const std::string&, const std::string&,
                                                              const std::string&, const std::string&) {
    return {};
}
std::string TRQBridgeGameToApp::formatLocalizedStringWithInt(const std::string&, const std::string&,
                                                             const std::string&, const std::string&, int) {
    return {};
}
std::string TRQBridgeGameToApp::formatLocalizedStringWithTwoStrings(const std::string&, const std::string&,
                                                                    const std::string&, const std::string&,
                                                                    const std::string&, const std::string&) {
    return {};
}
std::string TRQBridgeGameToApp::formatLocalizedStringWithTwoInts(const std::string&, const std::string&,
                                                                 const std::string&, int, const std::string&,
                                                                 int) {
    return {};
}
std::string TRQBridgeGameToApp::formatLocalizedStringWithThreeInts(const std::string&, const std::string&,
                                                                   const std::string&, int,
                                                                   const std::string&, int,
                                                                   const std::string&, int) {
    return {};
}
// The data queries answer with a zero-length string, not with an empty document such as "{}", so a
// caller has to test for emptiness before parsing.
std::string TRQBridgeGameToApp::getCurrentUserData() {
    return {};
}
std::string TRQBridgeGameToApp::getCurrentUserId() {
    return {};
}
std::string TRQBridgeGameToApp::getUserData(const std::string&) {
    return {};
}
std::string TRQBridgeGameToApp::getMatchData(const std::string&) {
    return {};
}
TRQBridgeGameToApp::Bytes TRQBridgeGameToApp::getTrack(const std::string&) {
    // An empty vector, so its size must be checked before the first byte is read.
    return {};
}
// The move arrives by non-const reference but is neither changed nor emptied, so the caller still
// holds all its bytes afterwards.
void TRQBridgeGameToApp::submitMove(const std::string&, Bytes&, const std::string&, const std::string&,
                                    const std::string&, const std::string&, bool) {}
void TRQBridgeGameToApp::updateGameData(const std::string&, const std::string&) {}
void TRQBridgeGameToApp::returnToSubmitAndShareMove(const std::string&, Bytes&, const std::string&,
                                                    const std::string&, const std::string&,
                                                    const std::string&, bool) {}
void TRQBridgeGameToApp::returnToShareMedia(const std::string&, const std::string&, Bytes&,
                                            const std::string&, const std::string&) {}
std::string TRQBridgeGameToApp::getFeedData(const std::string&) {
    return {};
}
std::string TRQBridgeGameToApp::getCurrentUserInventoryItems(int, int) {
    return {};
}
int TRQBridgeGameToApp::getCurrentUserCurrencyQuantity(const std::string&) {
    return 0;
}
// No balance is kept: after granting 10, the result is 0 and getCurrentUserCurrencyQuantity still
// reports 0.
int TRQBridgeGameToApp::grantCurrentUserCurrency(const std::string&, int, const std::string&) {
    return 0;
}
std::string TRQBridgeGameToApp::getInventoryItems(const std::string&, int, int) {
    return {};
}
std::string TRQBridgeGameToApp::getShopProducts(int, int, bool) {
    return {};
}
std::string TRQBridgeGameToApp::getShopProduct(const std::string&) {
    return {};
}
std::string TRQBridgeGameToApp::getShopCategory(int) {
    return {};
}
std::string TRQBridgeGameToApp::getShopProductType(int) {
    return {};
}
void TRQBridgeGameToApp::acquireProduct(const std::string&) {}
// Refuses every product, in step with acquireProduct doing nothing, so a caller that asks first
// never expects a purchase to follow.
bool TRQBridgeGameToApp::canCurrentUserAcquireProduct(const std::string&) {
    return false;
}
void TRQBridgeGameToApp::showCantAcquireMessage(const std::string&) {}
void TRQBridgeGameToApp::showError(const std::string&) {}
int TRQBridgeGameToApp::deductCurrentUserCurrency(const std::string&, int, const std::string&) {
    return 0;
}
// False even for an amount of 0, since the amount is not looked at. It agrees with
// deductCurrentUserCurrency, which takes nothing and returns 0.
bool TRQBridgeGameToApp::canDeductCurrentUserCurrency(const std::string&, int) {
    return false;
}
void TRQBridgeGameToApp::showCantDeductMessage(const std::string&, int) {}
std::string TRQBridgeGameToApp::getStringPropertyForUser(const std::string&, const std::string&) {
    return {};
}
int TRQBridgeGameToApp::getIntPropertyForUser(const std::string&, const std::string&) {
    return 0;
}
std::string TRQBridgeGameToApp::getStringPropertyForCurrentUser(const std::string&) {
    return {};
}
int TRQBridgeGameToApp::getIntPropertyForCurrentUser(const std::string&) {
    return 0;
}
// Property writes are dropped: setting a value to 5 and reading it back gives 0, or empty text for
// a string property. The increment, maximize and minimize calls likewise leave no trace.
void TRQBridgeGameToApp::setStringPropertyForCurrentUser(const std::string&, const std::string&) {}
void TRQBridgeGameToApp::setIntPropertyForCurrentUser(const std::string&, int) {}
void TRQBridgeGameToApp::incrementIntPropertyForCurrentUser(const std::string&, int) {}
void TRQBridgeGameToApp::maximizeIntPropertyForCurrentUser(const std::string&, int) {}
void TRQBridgeGameToApp::minimizeIntPropertyForCurrentUser(const std::string&, int) {}
std::string TRQBridgeGameToApp::getTempWritablePath() {
    // With an empty directory, a caller that appends "a.png" ends up with the bare relative name
    // "a.png".
    return {};
}
std::string TRQBridgeGameToApp::getPatcherPath() {
    return {};
}
void TRQBridgeGameToApp::setLoadImageCallback(Delegate) {}
void TRQBridgeGameToApp::getWordIds(int, const std::string&, Delegate, int, int) {}
bool TRQBridgeGameToApp::loadImage(const std::string&) {
    return false;
}
std::string TRQBridgeGameToApp::createThumbnailImage(const std::string& path, int, int) {
    // No smaller image is made and the requested size has no effect. The result names the source
    // file itself, so deleting or overwriting the "thumbnail" would hit the original.
    return path;
}
bool TRQBridgeGameToApp::isSoundEnabled() {
    return false;
}
void TRQBridgeGameToApp::playSound(const std::string&, const std::string&) {}
void TRQBridgeGameToApp::playSound(const std::string&, bool, bool) {}
void TRQBridgeGameToApp::stopSound(const std::string&) {}
void TRQBridgeGameToApp::playMusic(const std::string&, bool, bool) {}
void TRQBridgeGameToApp::stopMusic() {}
bool TRQBridgeGameToApp::isOnline() {
    return false;
}
double TRQBridgeGameToApp::serverTimeNow() {
    // Zero is a fixed answer, so differences between two readings are also zero and no interval
    // based on them ever elapses.
    return 0.0;
}
void TRQBridgeGameToApp::statusShow(const std::string&, const std::string&, int, int, float) {}
void TRQBridgeGameToApp::statusDismiss() {}
bool TRQBridgeGameToApp::parseImage(const std::string&, int, int, unsigned char*, int&, int&) {
    // The buffer and both output sizes are left untouched, so a caller may read them only after a
    // true result, or must have initialised them beforehand.
    return false;
}
bool TRQBridgeGameToApp::isSimulatorOrEmulator() {
    return false;
}
void TRQBridgeGameToApp::showBanner(const std::string&) {}
void TRQBridgeGameToApp::hideBanner() {}
void TRQBridgeGameToApp::prepareInterstitial() {}
std::string TRQBridgeGameToApp::getTrackingPage() {
    return {};
}
void TRQBridgeGameToApp::setTrackingPage(const std::string&) {}
void TRQBridgeGameToApp::trackAction(const std::string&, int) {}
void TRQBridgeGameToApp::track(const std::string&, int) {}
void TRQBridgeGameToApp::trackSomething(const std::string&, const std::string&, const std::string&,
                                        const std::string&, const std::string&, const std::string&, int) {}
void TRQBridgeGameToApp::beginPerformanceLog(const std::string&) {}
void TRQBridgeGameToApp::completePerformanceLog(const std::string&, const std::string&) {}
// False whatever the item, on repeated calls too, since no like state is stored to toggle.
bool TRQBridgeGameToApp::toggleLikeForFeedItem(const std::string&) {
    return false;
}
bool TRQBridgeGameToApp::setLiked(const std::string&, const std::string&, const std::string&) {
    return false;
}
void TRQBridgeGameToApp::showFeedSharingOptions(const std::string&) {}
std::string TRQBridgeGameToApp::getRuntimeModelStringForKey(const std::string&) {
    return {};
}
int TRQBridgeGameToApp::getRuntimeModelIntForKey(const std::string&) {
    return 0;
}
bool TRQBridgeGameToApp::getRuntimeModelBoolForKey(const std::string&, bool fallback) {
    // The caller's own default decides: a fallback of true yields true for whatever key is asked.
    // The string and int variants take no fallback and give empty text and 0.
    return fallback;
}
// Returns at once with the data unchanged and no file created, so a later read of the path finds
// only what was there before.
void TRQBridgeGameToApp::writeDataToDiskAsync(Bytes&, const char*) {}
// The phone's host deletes the game's autosaved drawings; here the game keeps them itself.
void TRQBridgeGameToApp::deleteFromDiskAsync(const char* path) {
    // Runs before the call returns, despite the name. The null test is needed because std::remove
    // requires a valid string; its result is ignored, so a missing file passes silently.
    if (path) std::remove(path);
}
int TRQBridgeGameToApp::getExperimentVariant(const std::string&) {
    // The same variant for every experiment name, so all experiments take their variant 0 path.
    return 0;
}
bool TRQBridgeGameToApp::isFollowingUser(const std::string&) {
    // True for every user, unlike the other yes-or-no defaults, which are false or the caller's
    // fallback. Code that follows only users not yet followed therefore never reaches followUser,
    // which does nothing here.
    return true;
}
void TRQBridgeGameToApp::followUser(const std::string&) {}

/*
 * Declares the replaceable interface through which game code reaches its host. Calls go through
 * one current object, found with getBridge and exchanged with setBridge, and each service is
 * virtual with a default body, so a host class overrides just the services it has. Questions are
 * answered directly by return value, while requests that need a later answer take a Delegate. Data
 * crosses the boundary as strings, numbers and byte vectors, which keeps the game's own types out
 * of the interface.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The host application's services to the game module. In this program the game and its host are
// one, and the game's own managers provide every real service; the base class answers every call
// with a neutral value and never calls a callback back. Several game paths depend on those answers.
class TRQBridgeGameToApp {
public:
    // A callback that takes one text.
    using Delegate = std::function<void(const std::string&)>;
    using Bytes = std::vector<unsigned char>;

    // The current bridge, made on first use.
    static TRQBridgeGameToApp* getBridge();
    // Installs a host's bridge (not owned); null goes back to the default one.
    static void setBridge(TRQBridgeGameToApp* bridge);

    // Virtual so that a host may delete its own derived bridge through a base pointer. Installing
    // another bridge never does this for it.
    virtual ~TRQBridgeGameToApp() = default;

    // None of the services is pure virtual, so an override whose signature differs slightly still
    // compiles and the default keeps answering. Marking overrides with the override keyword turns
    // such a mismatch into an error.
    virtual int64_t getDeviceTotalMemory();
    virtual void returnToMenu();
    // By default this ends in a call to returnToMenu, so a host overriding both must not have its
    // returnToMenu call back into this one without overriding this method too.
    virtual void returnToMenuAndShowInterstitial(const std::string& placement);
    virtual void returnToItemDetail(const std::string& item, bool flag);
    virtual void returnToItemLikes(const std::string& item);
    virtual void returnToUserDetails(const std::string& user);
    virtual void returnToMenuWithMatchId(const std::string& matchId);
    // A Delegate is passed by value, so a host that answers later has to store its copy. It may be
    // empty, and calling an empty std::function throws, so it should be tested first. Whatever
    // object the callback captures must still exist when it runs.
    virtual void setLanguage(Delegate callback);
    virtual void chooseRecycleDrawing(Delegate callback);
    virtual void notifyGameInitialized();
    virtual void showChat(const std::string& partner, Delegate callback);
    virtual int getNumUnreadChats();
    virtual void showShop(int first, int second, Delegate callback);
    virtual void sendHardwareInfo(const std::string& info);
    // The callback comes first here and in the two methods below, but last in setLanguage,
    // showChat and showShop, where it is the only or final argument.
    virtual void showConfirmation(Delegate callback, bool flag, const std::string& title,
                                  const std::string& ok, const std::string& cancel);
    virtual void showImagePicker(Delegate callback, bool first, bool second, float width, float height);
    virtual void showPurchaseConfirmation(Delegate callback, const std::string& product);
    virtual std::string getVeryShortStringValue(int value);
    // The table comes before the key. Both are strings, so exchanging them compiles, and the
    // default would then return the table name as the text.
    virtual std::string getLocalizedString(const std::string& table, const std::string& key);
    // The third argument is the placeholder and the fourth is the value that takes its place.
    virtual std::string formatLocalizedStringWithName(const std::string& table, const std::string& key,
                                                      const std::string& placeholder,
                                                      const std::string& name);
    // This variant has an extra text argument in third position, which moves the placeholder to
    // fourth. The other formatting methods have no such argument, so a call cannot be adapted from
    // them by changing just the value.
    virtual std::string formatLocalizedStringWithInt(const std::string& table, const std::string& key,
                                                     const std::string& text, const std::string& placeholder,
                                                     int value);
    // Placeholders and values alternate, each placeholder directly before its value. With strings
    // throughout, the compiler cannot notice a swapped pair.
    virtual std::string formatLocalizedStringWithTwoStrings(const std::string& table, const std::string& key,
                                                            const std::string& firstPlaceholder,
                                                            const std::string& first,
                                                            const std::string& secondPlaceholder,
                                                            const std::string& second);
    // The same alternating order, with integers as the values, so exchanging a placeholder and its
    // number fails to compile.
    virtual std::string formatLocalizedStringWithTwoInts(const std::string& table, const std::string& key,
                                                         const std::string& firstPlaceholder, int first,
                                                         const std::string& secondPlaceholder, int second);
    virtual std::string formatLocalizedStringWithThreeInts(const std::string& table, const std::string& key,
                                                           const std::string& firstPlaceholder, int first,
                                                           const std::string& secondPlaceholder, int second,
                                                           const std::string& thirdPlaceholder, int third);
    virtual std::string getCurrentUserData();
    virtual std::string getCurrentUserId();
    virtual std::string getUserData(const std::string& userId);
    virtual std::string getMatchData(const std::string& matchId);
    // Returned by value, so the caller owns the bytes and may alter them without touching the
    // host's copy.
    virtual Bytes getTrack(const std::string& trackId);
    // The non-const reference lets an override modify or take over the move's bytes. A caller
    // should not count on the vector being intact once a host bridge is installed, even though the
    // default leaves it alone.
    virtual void submitMove(const std::string& matchId, Bytes& move, const std::string& first,
                            const std::string& second, const std::string& third, const std::string& fourth,
                            bool flag);
    virtual void updateGameData(const std::string& matchId, const std::string& data);
    // Takes the same arguments in the same order as submitMove, so the two must be changed
    // together if they are to stay interchangeable for callers.
    virtual void returnToSubmitAndShareMove(const std::string& matchId, Bytes& move, const std::string& first,
                                            const std::string& second, const std::string& third,
                                            const std::string& fourth, bool flag);
    // The media bytes sit in the middle of the list, with two strings on either side, unlike the
    // move methods, where they come second.
    virtual void returnToShareMedia(const std::string& first, const std::string& second, Bytes& media,
                                    const std::string& third, const std::string& fourth);
    virtual std::string getFeedData(const std::string& feedId);
    virtual std::string getCurrentUserInventoryItems(int category, int type);
    virtual int getCurrentUserCurrencyQuantity(const std::string& currency);
    // The int result is 0 by default, which a caller cannot tell from a real zero. The same goes
    // for deductCurrentUserCurrency.
    virtual int grantCurrentUserCurrency(const std::string& currency, int amount, const std::string& reason);
    virtual std::string getInventoryItems(const std::string& userId, int category, int type);
    virtual std::string getShopProducts(int category, int type, bool flag);
    virtual std::string getShopProduct(const std::string& productId);
    virtual std::string getShopCategory(int category);
    virtual std::string getShopProductType(int type);
    virtual void acquireProduct(const std::string& productId);
    // A question only: it does not reserve or acquire anything, so the caller still has to call
    // acquireProduct itself.
    virtual bool canCurrentUserAcquireProduct(const std::string& productId);
    virtual void showCantAcquireMessage(const std::string& productId);
    virtual void showError(const std::string& message);
    virtual int deductCurrentUserCurrency(const std::string& currency, int amount, const std::string& reason);
    // Meant to be asked before deducting, because the int returned by deductCurrentUserCurrency
    // carries no separate failure flag.
    virtual bool canDeductCurrentUserCurrency(const std::string& currency, int amount);
    virtual void showCantDeductMessage(const std::string& currency, int amount);
    // The user comes before the property name, both as strings. The variants for the current user
    // drop the first argument, so the name moves to the front.
    virtual std::string getStringPropertyForUser(const std::string& userId, const std::string& name);
    virtual int getIntPropertyForUser(const std::string& userId, const std::string& name);
    virtual std::string getStringPropertyForCurrentUser(const std::string& name);
    virtual int getIntPropertyForCurrentUser(const std::string& name);
    virtual void setStringPropertyForCurrentUser(const std::string& name, const std::string& value);
    virtual void setIntPropertyForCurrentUser(const std::string& name, int value);
    // Separate calls for relative changes let a host apply them in one step, where a caller would
    // otherwise have to read, compute and write the value back.
    virtual void incrementIntPropertyForCurrentUser(const std::string& name, int amount);
    virtual void maximizeIntPropertyForCurrentUser(const std::string& name, int value);
    virtual void minimizeIntPropertyForCurrentUser(const std::string& name, int value);
    virtual std::string getTempWritablePath();
    virtual std::string getPatcherPath();
    virtual void setLoadImageCallback(Delegate callback);
    // The words come back through the callback, not as a return value, and the default never
    // delivers any.
    virtual void getWordIds(int count, const std::string& list, Delegate callback, int first, int second);
    virtual bool loadImage(const std::string& path);
    virtual std::string createThumbnailImage(const std::string& path, int width, int height);
    virtual bool isSoundEnabled();
    // The two overloads are told apart by argument count. Giving the last parameter of the other
    // one a default value would make playSound("a", "b") choose it, because a string literal
    // converts to bool more readily than to std::string. A host overriding just one of them hides
    // the other when called through its own type.
    virtual void playSound(const std::string& name, const std::string& type);
    virtual void playSound(const std::string& name, bool loop, bool flag);
    virtual void stopSound(const std::string& name);
    virtual void playMusic(const std::string& name, bool loop, bool flag);
    virtual void stopMusic();
    virtual bool isOnline();
    virtual double serverTimeNow();
    virtual void statusShow(const std::string& title, const std::string& text, int first, int second,
                            float duration);
    virtual void statusDismiss();
    // The result tells whether the buffer and the two sizes were filled. No buffer length is
    // passed, so the caller must provide enough room for the width and height it asks for.
    virtual bool parseImage(const std::string& path, int width, int height, unsigned char* buffer,
                            int& outWidth, int& outHeight);
    virtual bool isSimulatorOrEmulator();
    virtual void showBanner(const std::string& placement);
    virtual void hideBanner();
    virtual void prepareInterstitial();
    virtual std::string getTrackingPage();
    virtual void setTrackingPage(const std::string& page);
    virtual void trackAction(const std::string& action, int value);
    virtual void track(const std::string& name, int value);
    virtual void trackSomething(const std::string& first, const std::string& second, const std::string& third,
                                const std::string& fourth, const std::string& fifth, const std::string& sixth,
                                int value);
    // Paired with completePerformanceLog by name: the same text has to be given to both calls for
    // a host to match them.
    virtual void beginPerformanceLog(const std::string& name);
    virtual void completePerformanceLog(const std::string& name, const std::string& detail);
    virtual bool toggleLikeForFeedItem(const std::string& item);
    virtual bool setLiked(const std::string& first, const std::string& second, const std::string& third);
    virtual void showFeedSharingOptions(const std::string& item);
    virtual std::string getRuntimeModelStringForKey(const std::string& key);
    virtual int getRuntimeModelIntForKey(const std::string& key);
    // The only runtime model query with a fallback, so a missing key can be given either meaning
    // by the caller.
    virtual bool getRuntimeModelBoolForKey(const std::string& key, bool fallback);
    // An override that finishes after returning needs its own copy of the bytes and the path,
    // since both belong to the caller and may be gone by then.
    virtual void writeDataToDiskAsync(Bytes& data, const char* path);
    // Null is accepted by the default and does nothing; an override should keep to that, as
    // callers may have come to rely on it.
    virtual void deleteFromDiskAsync(const char* path);
    virtual int getExperimentVariant(const std::string& experiment);
    // Callers see true unless a host overrides this, so a host that implements followUser needs to
    // override both.
    virtual bool isFollowingUser(const std::string& userId);
    virtual void followUser(const std::string& userId);
};

#pragma once

#include <functional>
#include <string>

// The kinds of share the turn's popups start.
enum SocialShareType {
    SocialShareSentDrawingChoice = 3,
    SocialShareSentDrawingSocialNetwork = 4,
    SocialShareSentDrawingNative = 5,
    SocialShareInvite = 6,
};

// Screenshots of the board and sharing them. This build has no social network, and drawings are not
// shared: such a share answers "not available" at once. The invite goes through the share sheet
// (NativeShare), whose stand-in keeps each completed share as a line of "shared-links.txt" in the
// writable folder. A screenshot is the next drawn frame, written under the writable folder; its answer comes
// on the main thread a few frames later.
class SocialShareHelper {
public:
    using ScreenShotDone = std::function<void(bool ok, const std::string& path)>;
    using ShareDone = std::function<void(const std::string& result)>;

    static constexpr const char* kNotAvailable = "not available";

    // Where the picture comes from; empty: the engine's capture of the next drawn frame.
    struct Links {
        std::function<void(ScreenShotDone done, const std::string& fileName)> captureScreen;
    };
    static Links& GetLinks();

    // One capture at a time: a request made while one is pending gets that capture's answer, so a
    // send that asked for its own picture still goes on when the earlier picture is done.
    static void SaveScreenShot(ScreenShotDone done);
    static bool IsScreenShotPending();
    // The path of the last screenshot written; empty before the first.
    static std::string GetScreenShotFileName();
    // One invite share at a time: a share asked for while one is open is dropped.
    static void DoSocialShare(SocialShareType type, ShareDone done);
    static bool IsSharing();
    // The link of a share: the share-link host, the kind's path and, with the label, "?label=" and the
    // player's id.
    static std::string GetNativeShareURL(SocialShareType type, bool label);
    static void OnNativeShareCallback(const std::string& activityType, bool completed);
    // Tests: forgets the last path and any waiting answers.
    static void Reset();

private:
    static void DoNativeShare();
    static void OnScreenShotSaved(bool ok, const std::string& path);
};

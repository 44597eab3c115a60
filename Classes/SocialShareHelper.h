#pragma once

#include <functional>
#include <string>

// The kinds of share the turn's popups start.
enum SocialShareType {
    SocialShareSentDrawingChoice = 3,
    SocialShareSentDrawingSocialNetwork = 4,
    SocialShareSentDrawingNative = 5,
};

// Screenshots of the board and sharing them. This build has no share sheet and no social network:
// every share answers "not available" at once. A screenshot is the next drawn frame, written under
// the writable folder; its answer comes on the main thread a few frames later.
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
    static void DoSocialShare(SocialShareType type, ShareDone done);
    // Tests: forgets the last path and any waiting answers.
    static void Reset();

private:
    static void OnScreenShotSaved(bool ok, const std::string& path);
};

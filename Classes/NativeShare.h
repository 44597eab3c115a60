#pragma once

#include <functional>
#include <string>

// The phone's share sheet: a text with a link, or an image with a text and a link; the callback gets the
// activity the player chose (empty for none) and whether it completed, once, on the main thread. This
// build's sheet is a stand-in that CC_SHARE_SHEET drives: "complete" (the default: activity "desktop"),
// "cancel", "unavailable", or "ask": a placeholder sheet of made-up activities, one of them a "facebook"
// post and one the WhatsApp share extension, and a cancel button. Each completed share adds a line to
// "shared-links.txt" in the writable folder: the activity, the items it received, the link last, split by
// tabs. Nothing leaves the machine.
class NativeShare {
public:
    using Callback = std::function<void(const std::string& activityType, bool completed)>;
    // What one activity receives of an image share or a message share.
    struct Items {
        bool image = false;
        std::string text;
        std::string url;
    };

    static constexpr const char* kSheetName = "StandInShareSheet";
    static constexpr const char* kSharedLinksFile = "shared-links.txt";
    static constexpr const char* kSubject = "Sketchara";
    static constexpr const char* kWhatsAppExtension = "net.whatsapp.WhatsApp.ShareExtension";

    // Reads CC_SHARE_SHEET, telling a bad value at start-up rather than at the first share.
    static bool Init();
    static void ShareMessage(const std::string& text, const std::string& url, Callback callback);
    static void ShareImage(const std::string& text, const std::string& url, const std::string& imageFile,
                           Callback callback);
    // The item providers' choice: an image share sends no text to the WhatsApp extension and no link to a
    // "facebook" activity or a "whatsapp" one other than that extension; a message share sends both to
    // every activity.
    static Items ItemsFor(const std::string& activityType, bool imageShare, const std::string& text,
                          const std::string& url);
    // The link percent-escaped in UTF-8, as the platform link carries it.
    static std::string EscapedLink(const std::string& url);
};

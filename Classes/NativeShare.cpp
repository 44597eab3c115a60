/*
 * Takes a message or image share, picks an outcome from the CC_SHARE_SHEET setting and answers the
 * caller's callback. Both entry points escape the link and pack everything into a shared
 * ShareRequest, which share passes either to a placeholder sheet or to a function run later by the
 * scheduler. Both paths end in finishShare, which answers a request at most once and first records
 * a completed one in a file. ItemsFor decides which of the items that record holds for the chosen
 * activity.
 */
#include "NativeShare.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "PlaceholderSheet.h"
#include "StandInSwitch.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"

using namespace cocos2d;

namespace {

// The sheet's made-up activities: a message, a social post, the WhatsApp extension and mail.
const std::vector<std::string>& shareActivities() {
    static const std::vector<std::string> activities = {"com.example.Messages", "com.example.Facebook.Post",
                                                        NativeShare::kWhatsAppExtension, "com.example.Mail"};
    return activities;
}

std::string shareSheetMode() {
    return StandInSwitch::Read("CC_SHARE_SHEET", {"complete", "cancel", "unavailable", "ask"}, "complete");
}

std::string lowered(std::string text) {
    // The unsigned char parameter matters because tolower is undefined for negative values, which
    // plain char can give for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// One share in flight: its items and the caller's callback, answered once.
struct ShareRequest {
    bool image = false;
    std::string imageFile;
    std::string text;
    std::string url;
    // Also marks the state of the request: once it is empty, finishShare takes the request as
    // answered.
    NativeShare::Callback callback;
};

// Tabs and line ends of a text would split the line.
std::string oneField(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

// Appends one line of four tab-separated fields. A message "Hi" shared to "desktop" gives desktop,
// no image, text=Hi and then the link.
void noteShared(const ShareRequest& request, const std::string& activity) {
    const NativeShare::Items items =
        NativeShare::ItemsFor(activity, request.image, request.text, request.url);
    std::ofstream file(FileUtils::getInstance()->getWritablePath() + NativeShare::kSharedLinksFile,
                       std::ios::app);
    file << oneField(activity) << '\t' << (items.image ? "image=" + oneField(request.imageFile) : "no image")
         << '\t' << "text=" << oneField(items.text) << '\t' << oneField(items.url) << '\n';
}

// A request without a callback stops at the first check, so a share started with an empty one is
// not recorded either.
void finishShare(const std::shared_ptr<ShareRequest>& request, const std::string& activity, bool completed) {
    if (!request->callback) return;
    NativeShare::Callback callback = std::move(request->callback);
    // A moved-from std::function is in an unspecified state, so it is emptied explicitly. This
    // happens before the call, so an answer arriving from within the callback finds the request
    // closed.
    request->callback = nullptr;
    if (completed) noteShared(*request, activity);
    callback(activity, completed);
}

void showShareSheet(const std::shared_ptr<ShareRequest>& request) {
    std::vector<PlaceholderSheet::Button> buttons;
    // Each button holds a reference to the request, which keeps it alive for as long as the sheet
    // keeps its buttons.
    for (const std::string& activity : shareActivities())
        buttons.emplace_back(activity, [request, activity] { finishShare(request, activity, true); });
    buttons.emplace_back("Cancel", [request] { finishShare(request, "", false); });
    // With no sheet there is no button to press, so the caller is answered here, before the share
    // call returns.
    if (PlaceholderSheet::Show(NativeShare::kSheetName, {NativeShare::kSubject}, buttons) == nullptr)
        finishShare(request, "", false);
}

void share(std::shared_ptr<ShareRequest> request) {
    const std::string mode = shareSheetMode();
    if (mode == "ask") return showShareSheet(request);
    // The desktop's sheet answers on the next frame.
    Director::getInstance()->getScheduler()->performFunctionInCocosThread([request, mode] {
        if (mode == "unavailable") return finishShare(request, "", false);
        // This mode names the activity "cancel", whereas the placeholder sheet's Cancel button
        // reports an empty one.
        if (mode == "cancel") return finishShare(request, "cancel", false);
        finishShare(request, "desktop", true);
    });
}

}  // namespace

bool NativeShare::Init() {
    shareSheetMode();
    return true;
}

void NativeShare::ShareMessage(const std::string& text, const std::string& url, Callback callback) {
    auto request = std::make_shared<ShareRequest>();
    request->text = text;
    request->url = EscapedLink(url);
    request->callback = std::move(callback);
    share(std::move(request));
}

void NativeShare::ShareImage(const std::string& text, const std::string& url, const std::string& imageFile,
                             Callback callback) {
    auto request = std::make_shared<ShareRequest>();
    request->image = true;
    request->imageFile = imageFile;
    request->text = text;
    request->url = EscapedLink(url);
    request->callback = std::move(callback);
    share(std::move(request));
}

// An image share to "com.example.Facebook.Post" keeps the image and text but loses the link. One
// to the WhatsApp extension keeps the link and loses the text, and one to "desktop" keeps all
// three.
NativeShare::Items NativeShare::ItemsFor(const std::string& activityType, bool imageShare,
                                         const std::string& text, const std::string& url) {
    Items items{imageShare, text, url};
    if (!imageShare) return items;
    // Comparing in lower case on both sides makes the match independent of how the activity spells
    // its name.
    const std::string type = lowered(activityType);
    if (type == lowered(kWhatsAppExtension)) items.text.clear();
    // The WhatsApp extension itself takes the link with the image; other WhatsApp and Facebook activities
    // make their own preview and get none.
    const bool extension = type == lowered(kWhatsAppExtension);
    if (type.find("facebook") != std::string::npos ||
        (type.find("whatsapp") != std::string::npos && !extension))
        items.url.clear();
    return items;
}

// Letters, digits and the characters a link keeps as they are; every other byte as %XX.
std::string NativeShare::EscapedLink(const std::string& url) {
    // The percent sign is among the kept characters so that a link already escaped is not escaped
    // twice: "%20" stays "%20", while a space becomes "%20".
    static const std::string kept = "-._~:/?#[]@!$&'()*+,;=%";
    static const char* hex = "0123456789ABCDEF";
    std::string escaped;
    // Going byte by byte as unsigned keeps c >> 4 within 0 to 15, the range of the hex table. The
    // two UTF-8 bytes of "é", C3 and A9, become "%C3%A9".
    for (const unsigned char c : url) {
        if (std::isalnum(c) || kept.find(static_cast<char>(c)) != std::string::npos) {
            escaped += static_cast<char>(c);
            continue;
        }
        escaped += '%';
        escaped += hex[c >> 4];
        escaped += hex[c & 15];
    }
    return escaped;
}

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "BadgePictures.h"
#include "ConfigDocuments.h"
#include "GameServer.h"
#include "WordListBuilder.h"

namespace gameserver {
namespace {

// Locales the server has a word list for; every list holds the same English words.
const char* const kWordListLocales[] = {"en_us", "de_de", "fr_fr", "es_es", "it_it", "da_dk", "no_no",
                                        "sv_se", "nl_nl", "pt_br", "ja_jp", "ko_kr", "zh_tw", "zh_cn"};

Reply GzipReply(const std::string& bytes) {
    const std::string packed = wordlist::Gzip(bytes);
    if (packed.empty()) return Reply{500, "text/plain", "cannot compress", {}};
    return Reply{200, "application/gzip", packed, {}};
}

// Built on first request and kept; calls are handled one at a time.
Reply WordListReply(const std::string& locale) {
    static std::map<std::string, std::string> packedByLocale;
    auto found = packedByLocale.find(locale);
    if (found == packedByLocale.end()) {
        char folder[] = "/tmp/gameserver-wordlist-XXXXXX";
        if (mkdtemp(folder) == nullptr) return Reply{500, "text/plain", "no temporary folder", {}};
        const std::string path = std::string(folder) + "/list.db";
        std::string error;
        const bool built = wordlist::BuildWordList(path, locale, error);
        const std::string packed = built ? wordlist::GzipFile(path) : "";
        std::remove(path.c_str());
        rmdir(folder);
        if (packed.empty()) return Reply{500, "text/plain", "cannot build the word list: " + error, {}};
        found = packedByLocale.emplace(locale, packed).first;
    }
    return Reply{200, "application/gzip", found->second, {}};
}

// Random games are on, with the heartbeat period the pool counts a player alive by.
std::string WithVirusModule(std::string document, const Options& options) {
    const std::string mark = "\"virus_module\": {}";
    const size_t at = document.find(mark);
    if (at == std::string::npos) return document;
    const std::string module =
        "\"virus_module\": {\"game_enabled\": true, \"hb_enabled\": true, "
        "\"pulseRateInSeconds\": " +
        std::to_string(options.pulseRateSeconds) +
        ", \"restrict_in_random_match_only\": " + (options.viralSpreadFromAnyGame ? "false" : "true") + "}";
    return document.replace(at, mark.size(), module);
}

// The FAQ members go first into the notifications object.
std::string WithFaq(std::string notifications, const Options& options) {
    const size_t open = notifications.find('{');
    if (options.faqMembers.empty() || open == std::string::npos) return notifications;
    return notifications.insert(open + 1, options.faqMembers + ",");
}

// The starter pack's settings join the notifications object unless it has its own.
std::string WithStarterPack(std::string notifications, const Options& options) {
    const size_t open = notifications.find('{');
    if (options.starterPackData.empty() || open == std::string::npos ||
        notifications.find("\"starter_pack_data\"") != std::string::npos) {
        return notifications;
    }
    return notifications.insert(open + 1, "\"starter_pack_data\": " + options.starterPackData + ",");
}

// The one event icon, at every resolution: a small orange square.
Reply EventIconReply(const Call& call) {
    static const char kIcon[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x10\x00\x00\x00\x10\x08"
        "\x06\x00\x00\x00\x1f\xf3\xff\x61\x00\x00\x00\x19\x49\x44\x41\x54\x78\xda\x63\x78\x56\xa1\xf1\x9f"
        "\x12\xcc\x30\x6a\xc0\xa8\x01\xa3\x06\x0c\x17\x03\x00\x7b\x52\x85\x1f\x72\x2a\xe5\x5c\x00\x00\x00"
        "\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    if (call.pathMatches.size() != 2 || call.pathMatches[1] != kEventIconName)
        return Reply{404, "text/plain", "not found", {}};
    return Reply{200, "image/png", std::string(kIcon, sizeof(kIcon) - 1), {}};
}

}  // namespace

void AddConfigHostCalls(GameServer& server) {
    const std::string base = kStaticBasePath;
    const std::string& notifications = server.GetOptions().notificationsJson;
    const std::string& events =
        server.GetOptions().eventsJson.empty() ? DefaultEventsDocument() : server.GetOptions().eventsJson;
    const std::string preLogin = WithVirusModule(
        PreLoginDocumentWith(WithStarterPack(WithFaq(notifications.empty() ? DefaultNotificationsDocument()
                                                                           : notifications,
                                                     server.GetOptions()),
                                             server.GetOptions()),
                             events),
        server.GetOptions());
    const std::string postLogin = PostLoginDocument(server.GetOptions().products, server.GetOptions().sale);
    for (const char* edition : {"free", "paid"}) {
        server.AddCall(base + "/json/pre_login_" + edition + ".json.gz", Method::Get, Form::Open,
                       ReplyKind::Json,
                       [preLogin](Call& call) { return GzipReply(PreLoginDocumentAt(preLogin, call.now)); });
        server.AddCall(base + "/json/post_login_" + edition + ".json.gz", Method::Get, Form::Open,
                       ReplyKind::Json, [postLogin, challenge = server.GetOptions().challenge](Call& call) {
                           return GzipReply(
                               Challenge::IntoPostLogin(postLogin, Challenge::Section(challenge, call.now)));
                       });
    }
    const std::string eventsDocument = "{\"events\": " + events + "}";
    server.AddCall(base + "/json/events.json.gz", Method::Get, Form::Open, ReplyKind::Json,
                   [eventsDocument](Call&) { return GzipReply(eventsDocument); });
    server.AddCall(base + "/events/icons/([^/]+)/([^/]+)", Method::Get, Form::Open, ReplyKind::Json,
                   [](Call& call) { return EventIconReply(call); });
    // Every badge has a picture of its image type, at every size.
    server.AddCall(base + "/badges/([^/]+)/([^/]+)_(se|sf|l)\\.png", Method::Get, Form::Open, ReplyKind::Json,
                   [](Call& call) {
                       // The matches are the size folder, the image key and the image type.
                       if (call.pathMatches.size() != 3) return Reply{404, "text/plain", "not found", {}};
                       return Reply{200, "image/png", BadgePicture(call.pathMatches[2]), {}};
                   });
    for (const char* locale : kWordListLocales) {
        const std::string name = locale;
        server.AddCall(base + "/special_wordlist_" + name + ".db.gz", Method::Get, Form::Open,
                       ReplyKind::Json, [name](Call&) { return WordListReply(name); });
    }
}

}  // namespace gameserver

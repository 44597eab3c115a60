#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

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

}  // namespace

void AddConfigHostCalls(GameServer& server) {
    const std::string base = kStaticBasePath;
    const std::string& notifications = server.GetOptions().notificationsJson;
    const std::string preLogin = WithVirusModule(
        PreLoginDocumentWith(WithFaq(notifications.empty() ? DefaultNotificationsDocument() : notifications,
                                     server.GetOptions())),
        server.GetOptions());
    const std::string postLogin = PostLoginDocument(server.GetOptions().products, server.GetOptions().sale);
    for (const char* edition : {"free", "paid"}) {
        server.AddCall(base + "/json/pre_login_" + edition + ".json.gz", Method::Get, Form::Open,
                       ReplyKind::Json, [preLogin](Call&) { return GzipReply(preLogin); });
        server.AddCall(base + "/json/post_login_" + edition + ".json.gz", Method::Get, Form::Open,
                       ReplyKind::Json, [postLogin, challenge = server.GetOptions().challenge](Call& call) {
                           return GzipReply(
                               Challenge::IntoPostLogin(postLogin, Challenge::Section(challenge, call.now)));
                       });
    }
    for (const char* locale : kWordListLocales) {
        const std::string name = locale;
        server.AddCall(base + "/special_wordlist_" + name + ".db.gz", Method::Get, Form::Open,
                       ReplyKind::Json, [name](Call&) { return WordListReply(name); });
    }
}

}  // namespace gameserver

/*
 * Registers the calls that serve the configuration, word lists and pictures under the static base
 * path. The pre-login and post-login texts are assembled from the server's options once, when the
 * calls are added, and the handlers keep copies; what depends on the time or on the server's
 * address is filled in for each request before the text is gzipped. The helpers find their places
 * by exact text, so they depend on the wording in ConfigDocuments. Word lists are built on demand
 * in a temporary folder and kept in memory.
 */
#include <sqlite3.h>
#include <unistd.h>
#include <zlib.h>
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

// The list as built, but for its hard words: the first one that no badge holds stays, alone, and
// becomes the only word of badge 1.
bool KeepOneHardBadgeWord(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, so it is closed here too;
        // closing null does nothing.
        sqlite3_close(db);
        error = "cannot open the list";
        return false;
    }
    // The order matters: the first DELETE must still see the words of badge 1 as held, and the
    // second empties that badge afterwards. With hard words 4, 9 and 12, of which a badge holds 4,
    // word 9 stays and becomes badge 1's word. On an error sqlite3_exec stops before COMMIT, and
    // closing the connection rolls the changes back.
    const char* const kOneHardWord =
        "BEGIN;"
        "DELETE FROM words WHERE difficulty = 3 AND id <> (SELECT MIN(id) FROM words WHERE difficulty = 3"
        " AND word NOT IN (SELECT word FROM achievement_words));"
        "DELETE FROM achievement_words WHERE achievement_id = 1;"
        "INSERT INTO achievement_words SELECT word, 1 FROM words WHERE difficulty = 3;"
        "COMMIT;";
    const bool done = sqlite3_exec(db, kOneHardWord, nullptr, nullptr, nullptr) == SQLITE_OK;
    // The message belongs to the connection, so it is copied before the close.
    if (!done) error = sqlite3_errmsg(db);
    sqlite3_close(db);
    return done;
}

// Built on first request and kept; calls are handled one at a time.
Reply WordListReply(const std::string& locale, bool oneHardBadgeWord) {
    static std::map<std::string, std::string> packedByLocale;
    const bool changed = oneHardBadgeWord && locale == "en_us";
    // The changed list is kept apart, as en_us+one-hard-badge-word; for other locales the option
    // changes nothing.
    const std::string kept = changed ? locale + "+one-hard-badge-word" : locale;
    auto found = packedByLocale.find(kept);
    if (found == packedByLocale.end()) {
        // mkdtemp writes the unique name over the X's, so this has to be a writable array.
        char folder[] = "/tmp/gameserver-wordlist-XXXXXX";
        if (mkdtemp(folder) == nullptr) return Reply{500, "text/plain", "no temporary folder", {}};
        const std::string path = std::string(folder) + "/list.db";
        std::string error;
        const bool built =
            wordlist::BuildWordList(path, locale, error) && (!changed || KeepOneHardBadgeWord(path, error));
        const std::string packed = built ? wordlist::GzipFile(path) : "";
        // This runs whether or not the build worked, and the file goes first because rmdir removes
        // only an empty folder.
        std::remove(path.c_str());
        rmdir(folder);
        // A failure is not kept, so the next request for this list tries again.
        if (packed.empty()) return Reply{500, "text/plain", "cannot build the word list: " + error, {}};
        found = packedByLocale.emplace(kept, packed).first;
    }
    return Reply{200, "application/gzip", found->second, {}};
}

// Random games are on, with the heartbeat period the pool counts a player alive by.
std::string WithVirusModule(std::string document, const Options& options) {
    const std::string mark = "\"virus_module\": {}";
    const size_t at = document.find(mark);
    if (at == std::string::npos) return document;
    // The last member is the option turned round: viralSpreadFromAnyGame true writes
    // restrict_in_random_match_only as false.
    const std::string module =
        "\"virus_module\": {\"game_enabled\": true, \"hb_enabled\": true, "
        "\"pulseRateInSeconds\": " +
        std::to_string(options.pulseRateSeconds) +
        ", \"viral_game_creation_cooldown\": " + std::to_string(options.viralSpreadCooldownSeconds) +
        ", \"restrict_in_random_match_only\": " + (options.viralSpreadFromAnyGame ? "false" : "true") + "}";
    return document.replace(at, mark.size(), module);
}

// The FAQ members go first into the notifications object.
std::string WithFaq(std::string notifications, const Options& options) {
    const size_t open = notifications.find('{');
    if (options.faqMembers.empty() || open == std::string::npos) return notifications;
    // The comma after the inserted members means the object must already have one of its own:
    // "a":1 put into {"b":2} gives {"a":1,"b":2}.
    return notifications.insert(open + 1, options.faqMembers + ",");
}

// Where the served pre-login document names this server's own address.
constexpr char kTrayBaseMark[] = "{{news_tray_base}}";

std::string WithDefaultNewsTray(std::string notifications, const Options& options) {
    if (!options.defaultNewsTray || notifications.find("\"newstab_default_data\"") != std::string::npos)
        return notifications;
    const size_t open = notifications.find('{');
    if (open == std::string::npos) return notifications;
    // WithTrayBase puts the server's address in place of the mark when a request comes. Mark and
    // path are joined without a slash, so the base has to end with one.
    const std::string banner = std::string(kTrayBaseMark) + kStaticBasePath + "/newstray/banner.png";
    return notifications.insert(
        open + 1,
        "\"newstab_default_data\": {\"newstab_default_image\": \"" + banner +
            "\", \"newstab_default_click\": \"open_invite\"}, \"newstab_turn_off_ads_data\": "
            "{\"newstab_turn_off_ads_image\": \"" +
            banner +
            "\", \"newstab_turn_off_ads_click\": \"open_turn_off_ads_mfs\", "
            "\"newstab_turn_off_ads_frequency_count\": 1, \"newstab_turn_off_ads_enabled\": true},");
}

void AppendBigEndian(std::string& out, uint32_t value) {
    // The highest byte goes first: 480 is 0x1E0 and gives 00 00 01 E0.
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

void AppendPngChunk(std::string& png, const char* type, const std::string& data) {
    AppendBigEndian(png, static_cast<uint32_t>(data.size()));
    // A chunk's length counts its data alone, but its checksum covers type and data, so the two
    // are joined first.
    const std::string body = type + data;
    png += body;
    AppendBigEndian(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                     static_cast<uInt>(body.size()))));
}

// The default news: a 480 x 90 banner of orange and darker orange stripes.
std::string NewsTrayBanner() {
    constexpr uint32_t kWidth = 480;
    constexpr uint32_t kHeight = 90;
    std::string raw;
    for (uint32_t y = 0; y < kHeight; ++y) {
        // Each PNG row starts with a filter byte, 0 for unfiltered, so a row takes 1 + 480 * 3 =
        // 1441 bytes.
        raw += '\0';
        for (uint32_t x = 0; x < kWidth; ++x) {
            // Adding y makes the stripes slant. At x = 20, y = 10 the sum 30 gives 1, which is odd
            // and so the darker orange; at x = 19 it gives 0, the lighter one.
            const bool stripe = ((x + y) / 30) % 2 == 0;
            raw += static_cast<char>(stripe ? 0xff : 0xf2);
            raw += static_cast<char>(stripe ? 0x90 : 0x6b);
            raw += static_cast<char>(0x00);
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return "";
    // compressBound gave an upper limit and compress2 then stored the real size; without the cut
    // the unused tail would go into the IDAT chunk.
    packed.resize(packedSize);
    std::string header;
    AppendBigEndian(header, kWidth);
    AppendBigEndian(header, kHeight);
    // The length is given because the bytes include zeros, where a C string would end. They
    // declare 8 bits a channel and colour type 2, RGB, which must agree with the three bytes a
    // pixel written above.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    AppendPngChunk(png, "IHDR", header);
    AppendPngChunk(png, "IDAT", packed);
    AppendPngChunk(png, "IEND", "");
    return png;
}

std::string WithTrayBase(std::string document, const std::string& base) {
    // The search goes on behind the inserted base, so the loop ends even if the base held the mark
    // itself. The sizeof counts the terminating zero, hence the minus one.
    for (size_t at = document.find(kTrayBaseMark); at != std::string::npos;
         at = document.find(kTrayBaseMark, at + base.size()))
        document.replace(at, sizeof(kTrayBaseMark) - 1, base);
    return document;
}

// The starter pack's settings join the notifications object unless it has its own.
std::string WithStarterPack(std::string notifications, const Options& options) {
    const size_t open = notifications.find('{');
    if (options.starterPackData.empty() || open == std::string::npos ||
        notifications.find("\"starter_pack_data\"") != std::string::npos) {
        return notifications;
    }
    // starterPackData must be a whole JSON value, as the key is written here, unlike faqMembers,
    // which brings its own keys.
    return notifications.insert(open + 1, "\"starter_pack_data\": " + options.starterPackData + ",");
}

// The one event icon, at every resolution: a small orange square.
Reply EventIconReply(const Call& call) {
    static const char kIcon[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x10\x00\x00\x00\x10\x08"
        "\x06\x00\x00\x00\x1f\xf3\xff\x61\x00\x00\x00\x19\x49\x44\x41\x54\x78\xda\x63\x78\x56\xa1\xf1\x9f"
        "\x12\xcc\x30\x6a\xc0\xa8\x01\xa3\x06\x0c\x17\x03\x00\x7b\x52\x85\x1f\x72\x2a\xe5\x5c\x00\x00\x00"
        "\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    // The first match, the folder of the resolution, is not looked at; the second must be the name
    // given in the bundled events document.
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
    // Read this from the inside out: FAQ, starter pack, news tray, template, virus module. The FAQ
    // members go in before the other two look for their keys, so a key they bring counts as the
    // object's own. The virus module comes last because its mark is in the template, not in the
    // notifications.
    const std::string preLogin = WithVirusModule(
        PreLoginDocumentWith(
            WithDefaultNewsTray(
                WithStarterPack(WithFaq(notifications.empty() ? DefaultNotificationsDocument() : notifications,
                                        server.GetOptions()),
                                server.GetOptions()),
                server.GetOptions()),
            events),
        server.GetOptions());
    const std::string postLogin = PostLoginDocument(server.GetOptions().products, server.GetOptions().sale);
    for (const char* edition : {"free", "paid"}) {
        server.AddCall(
            base + "/json/pre_login_" + edition + ".json.gz", Method::Get, Form::Open, ReplyKind::Json,
            [preLogin, &server](Call& call) {
                // The event's end counts from call.now, so it moves with each request while the
                // captured text stays unchanged. The server is captured by reference and must
                // outlive this handler.
                return GzipReply(WithTrayBase(PreLoginDocumentAt(preLogin, call.now), server.BaseURL()));
            });
        server.AddCall(base + "/json/post_login_" + edition + ".json.gz", Method::Get, Form::Open,
                       ReplyKind::Json, [postLogin, challenge = server.GetOptions().challenge](Call& call) {
                           return GzipReply(
                               Challenge::IntoPostLogin(postLogin, Challenge::Section(challenge, call.now)));
                       });
    }
    // The events text is the one put into the pre-login document, under the same key, so both
    // places agree.
    const std::string eventsDocument = "{\"events\": " + events + "}";
    server.AddCall(base + "/json/events.json.gz", Method::Get, Form::Open, ReplyKind::Json,
                   [eventsDocument](Call&) { return GzipReply(eventsDocument); });
    server.AddCall(base + "/newstray/banner.png", Method::Get, Form::Open, ReplyKind::Json, [](Call&) {
        static const std::string kBanner = NewsTrayBanner();
        return Reply{200, "image/png", kBanner, {}};
    });
    server.AddCall(base + "/events/icons/([^/]+)/([^/]+)", Method::Get, Form::Open, ReplyKind::Json,
                   [](Call& call) { return EventIconReply(call); });
    // Every badge has a picture of its image type, at every size.
    server.AddCall(base + "/badges/([^/]+)/([^/]+)_(se|sf|l)\\.png", Method::Get, Form::Open, ReplyKind::Json,
                   [](Call& call) {
                       // The matches are the size folder, the image key and the image type.
                       if (call.pathMatches.size() != 3) return Reply{404, "text/plain", "not found", {}};
                       // The image type alone chooses the picture; the size folder and image key
                       // are matched but not used.
                       return Reply{200, "image/png", BadgePicture(call.pathMatches[2]), {}};
                   });
    const bool oneHardBadgeWord = server.GetOptions().oneHardBadgeWord;
    for (const char* locale : kWordListLocales) {
        const std::string name = locale;
        server.AddCall(base + "/special_wordlist_" + name + ".db.gz", Method::Get, Form::Open, ReplyKind::Json,
                       [name, oneHardBadgeWord](Call&) { return WordListReply(name, oneHardBadgeWord); });
    }
}

}  // namespace gameserver

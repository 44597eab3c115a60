/*
 * Supplies the JSON text the server hands out as the game's configuration. The fixed texts are
 * function-local statics, built on the first call and then shared by reference. The pre-login text
 * is made by plain string replacement: a template with two marks takes in a notifications object
 * and an events object, and a later step moves the event's end for the time of the request. The
 * post-login text goes through RapidJSON instead, as a sale may have to be merged into the
 * caller's products section.
 */
#include "ConfigDocuments.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <utility>

#include "base/JsonReader.h"

namespace gameserver {

// The extern declaration in the header gives this const array external linkage; without that
// include the name would be local to this file.
const char kStaticBasePath[] = "drawguess";

const std::string& DefaultNotificationsDocument() {
    // The daily note's reward_id 1137 stands for 50 coins in RewardCoins, the sum its message
    // names, so these change together. Other code edits this text as a string and relies on the
    // first brace opening the object and the last character closing it.
    static const std::string kDocument = R"({
  "lapser_time": 604800,
  "new_user_time_before_notification": 86400,
  "game_expiration_time_before_notification": 86400,
  "lapser_ios_notify": "Your friends are waiting for you to draw. Play today!",
  "notification_templates": {
    "new_user": {
      "message": {
        "en": "Welcome! Your first game is waiting.&&Come back and draw your first word!"
      }
    },
    "game_expiration": {
      "message": {
        "en": "Your game with [friend_name] ends in [time_expire]. Play now!"
      }
    },
    "auto_nudge": {
      "times": [
        3600,
        86400
      ],
      "cap": 4,
      "message": {
        "en": "[user_name] is waiting for your turn!&&It's your turn against [user_name]."
      }
    },
    "streak_expiration": {
      "times": [
        3600,
        43200
      ],
      "cap": 2,
      "message": {
        "en": "Keep your streak of [xxx] with [user_name] alive!"
      }
    },
    "weekly_challenge": {
      "times": [
        86400,
        259200
      ],
      "cap": 2,
      "message": {
        "en": "[user_name], the weekly challenge is on!"
      }
    },
    "weekly_challenge_hint": {
      "times": [
        1800
      ],
      "cap": 1,
      "message": {
        "en": "Stuck? Here is a hint: [word_hint]"
      }
    },
    "event_not_started": {
      "message": {
        "en": "[event_name] has started. Join in!"
      }
    },
    "event_not_completed": {
      "message": {
        "en": "Finish [event_name] before it ends!"
      }
    },
    "turn_off_ads": {
      "times": [
        86400,
        259200
      ],
      "message": {
        "en": "Your ad-free time ends in [num_days] days."
      }
    }
  },
  "daily_notifs": [
    {
      "enabled": true,
      "start": 1,
      "end": 7,
      "interval": 2,
      "reward_id": 1137,
      "reward_expiration_time": 86400,
      "reward_url": "",
      "reward_message": {
        "en_us": "Daily reward| You got 50 coins for coming back!"
      },
      "messages": {
        "en_us": [
          "[user_name], a free reward is waiting!",
          "Come back for your daily coins, [user_name]!"
        ]
      }
    }
  ]
})";
    return kDocument;
}

const std::string& DemoAdsNotificationsDocument() {
    static const std::string kDocument = [] {
        std::string document = DefaultNotificationsDocument();
        // Takes off the closing brace so that the appended text, which starts with a comma and
        // ends with its own brace, continues the same object. A line break at the end of the
        // bundled text would be removed in the brace's place and break the JSON.
        document.pop_back();
        return document + R"(,
  "daily_login_delay": 0,
  "prestitial_ad_data": {"prestitial_cool_downtime": 300, "prestitial_cool_session": 1},
  "adcolony_control_flag_new_1": 1,
  "adcolony_control_data": {
    "adcolony_interstitial_enabled": 1,
    "adcolony_interstitial_delay": 0,
    "adcolony_interstitial_turncount": 1,
    "adcolony_guess_delay": 20,
    "adcolony_guess_cap": 0
  },
  "unity_ads_config": {"unity_ads_enabled": true, "unity_ads_coin_reward": 5, "unity_ads_bomb_reward": 1}
})";
    }();
    return kDocument;
}

std::string PreLoginDocumentWith(const std::string& notifications) {
    return PreLoginDocumentWith(notifications, DefaultEventsDocument());
}

std::string PreLoginDocumentWith(const std::string& notifications, const std::string& events) {
    std::string document = PreLoginTemplate();
    // Pointers keep the two texts from being copied into the list. Notifications go in first and
    // each search starts at the top, so a notifications text must not contain the events mark, or
    // the events would land inside it.
    for (const auto& [mark, text] :
         {std::pair<std::string, const std::string*>{"@NOTIFICATIONS@", &notifications},
          {"@EVENTS@", &events}}) {
        // A template without the mark would make find return npos and replace throw
        // std::out_of_range, so the template must keep both marks.
        document.replace(document.find(mark), mark.size(), *text);
    }
    return document;
}

const std::string& PreLoginDocument() {
    static const std::string kDocument = PreLoginDocumentWith(DefaultNotificationsDocument());
    return kDocument;
}

// The event runs for two weeks from the moment the document is asked for.
std::string PreLoginDocumentAt(const std::string& document, long long now) {
    // This must match the template to the character, the space after the colon included; when it
    // is not found the document goes out unchanged. At 1700000000, 14 days of 86400 seconds add
    // 1209600, and the end becomes 1701209600.
    const std::string mark = "\"end_time\": 1800600000";
    const size_t at = document.find(mark);
    if (at == std::string::npos) return document;
    std::string served = document;
    return served.replace(at, mark.size(), "\"end_time\": " + std::to_string(now + kEventDays * 86400));
}

// Three challenges of three drawings of the weekly challenge's artist (the challenge generator's keys),
// each drawing paying 1, 2 or 3 coins; the words part asks for three event words.
const std::string& DefaultEventsDocument() {
    static const std::string kDocument = [] {
        // Read as keys[c * 3 + d]: c = 1 and d = 2 take keys[5], wc6, which pays 3 coins. The last
        // slot repeats wc1, so a key alone does not tell which challenge a drawing is in.
        const char* const keys[] = {"wc1", "wc2", "wc3", "wc4", "wc5", "wc6", "bonus1", "bonus2", "wc1"};
        std::string challenges;
        for (int c = 0; c < 3; ++c) {
            if (c > 0) challenges += ",";
            challenges += "{\"ID\": " + std::to_string(c + 1) + ", \"ads_e\": 2, \"name\": \"Part " +
                          std::to_string(c + 1) + "\", \"name_v2\": {\"fr_fr\": \"Partie " +
                          std::to_string(c + 1) + "\"}, \"unlock\": {\"b\": 0}, \"drawings\": [";
            for (int d = 0; d < 3; ++d) {
                if (d > 0) challenges += ",";
                challenges += "{\"k\": \"900001:drawing_" + std::string(keys[c * 3 + d]) +
                              "\", \"w\": \"\", \"c\": " + std::to_string(d + 1) + "}";
            }
            challenges += "]}";
        }
        // The icon name is the constant EventIconReply compares the requested file with, so the
        // name announced and the name served stay equal.
        return "{\"ID\": 1, \"challenges\": [" + challenges +
               "], \"event\": {\"name\": \"Spring Sketch\", \"filename\": \"" + std::string(kEventIconName) +
               "\", \"name_v2\": {\"fr_fr\": \"Croquis de printemps\"}}, \"words_completion\": 3, "
               "\"rewards\": {\"draw\": 2, \"challenges\": 3}}";
    }();
    return kDocument;
}

const std::string& PreLoginTemplate() {
    // This is not JSON until both marks are replaced. PreLoginDocumentAt and WithVirusModule find
    // the end_time and the empty virus_module members by their exact text, so a changed value or
    // space here would leave them as they are, without an error.
    static const std::string kDocument = R"({
  "version": {"latest": "1.0.0", "minimum": "1.0.0", "update_url": ""},
  "notifications": @NOTIFICATIONS@,
  "kvt_randparam": {
    "random_match": {
      "noWaitRandomEnabled": true,
      "maxRetryCount": 3.7,
      "noWaitRetryInterval": {"default": 5, "en_us": 4},
      "noWaitTimeoutInterval": {"default": 30}
    },
    "drawtexts": ["Nice drawing!", "You nailed it!"],
    "newWordThreshold": 12,
    "refreshWordsPrice": 20,
    "enable_ads_xtrack": false,
    "enable_w2e_category": true,
    "turns_between_ratings": 9,
    "guesses_between_ratings": 14,
    "enable_rating_prompt": true,
    "max_count_rating_prompt_surface": 2,
    "max_games_limit": 60,
    "inkMaxSize": 150,
    "native_share_incentive": [0, 5, 10, 15, 20, 25],
    "turn_off_ads": {
      "number_of_milestones": 3,
      "fixed_incentive_per_milestone": 10,
      "varying_incentive_per_milestone": [5, 10, 20]
    },
    "streak_challenge": [
      {"variant": 1, "milestones": [3, 7], "durations": ["24"], "rewards": ["10C", "25C"]},
      {"variant": 2, "milestones": [2, 4, 6], "durations": ["30M", "30M", "30M"], "rewards": ["50C", "100C", "1B"]},
      {"variant": 1, "milestones": [3, 7, 14], "durations": ["24", "72H"], "rewards": ["10C", "25C", "1B"]},
      {"variant": 3, "milestones": [2, 4, 6], "durations": ["30M", "30M", "30M"], "rewards": ["50C", "100C", "1B"]}
    ],
    "events": {
      "drawings": 0,
      "drawings_2": 0,
      "guesses": 0,
      "guesses_2": 0,
      "next_event_start": 1800000000,
      "end_time": 1800600000,
      "enable_ios": true,
      "enable_android": false
    },
    "A2UMode": {"enabled": true, "nudgenotify": false},
    "virus_module": {},
    "login_options_client_id": "drawguess-local"
  },
  "experiments": {"new_shop": "b"},
  "events": @EVENTS@
})";
    return kDocument;
}

std::string PostLoginDocument(const std::string& products, const std::string& sale) {
    rapidjson::Document section;
    // Products text that fails to parse or is not an object becomes an empty object, so the reply
    // still has a products section.
    if (!cocos2d::JsonReader::parse(products, section) || !section.IsObject()) section.SetObject();
    if (!sale.empty()) {
        rapidjson::Document sales;
        sales.Parse(
            R"({"EnabledForIOS":1,"MessagePercentage":50,"Eligibility":{"MaxCoins":-1,)"
            R"("DaysSinceLastSaleSeen":-1,"DaysSinceLastSalePurchase":-1,"DaysSinceLastPurchase":-1}})");
        sales.AddMember("Type", rapidjson::Value(sale.c_str(), sales.GetAllocator()), sales.GetAllocator());
        // AddMember does not look for an existing key, so SalesData already in the section is
        // removed first; otherwise it would be written twice.
        section.RemoveMember("SalesData");
        // The deep copy uses the section's allocator because sales and its memory end with this
        // block, while the section is written after it.
        section.AddMember("SalesData", rapidjson::Value(sales, section.GetAllocator()),
                          section.GetAllocator());
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("products");
    section.Accept(writer);
    writer.Key("weeklychallenge");
    const std::string weekly = R"({"enabled":true,"drawings":20,"timer":60})";
    // RawValue copies the text without checking it, so it must be one complete JSON value.
    writer.RawValue(weekly.c_str(), weekly.size(), rapidjson::kObjectType);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace gameserver

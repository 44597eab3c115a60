#include "ConfigDocuments.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "base/JsonReader.h"

namespace gameserver {

const char kStaticBasePath[] = "drawguess";

const std::string& PreLoginDocument() {
    static const std::string kDocument = R"({
  "version": {"latest": "1.0.0", "minimum": "1.0.0", "update_url": ""},
  "notifications": {"templates": [{"id": "nudge", "delay": 86400, "text": "notifications.nudge"}]},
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
      {"variant": 1, "milestones": [3, 7], "durations": ["24h"], "rewards": ["10C", "25C"]},
      {"variant": 2, "milestones": [5, 10], "durations": ["48h"], "rewards": ["50C"]},
      {"variant": 1, "milestones": [3, 7, 14], "durations": ["24h", "72h"], "rewards": ["10C", "25C", "1B"]}
    ],
    "events": {
      "drawings": 3,
      "drawings_2": 5,
      "guesses": 3,
      "guesses_2": 7,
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
  "events": {"quests": []}
})";
    return kDocument;
}

std::string PostLoginDocument(const std::string& products, const std::string& sale) {
    rapidjson::Document section;
    if (!cocos2d::JsonReader::parse(products, section) || !section.IsObject()) section.SetObject();
    if (!sale.empty()) {
        rapidjson::Document sales;
        sales.Parse(R"({"EnabledForIOS":1,"MessagePercentage":50,"Eligibility":{"MaxCoins":-1,)"
                    R"("DaysSinceLastSaleSeen":-1,"DaysSinceLastSalePurchase":-1,"DaysSinceLastPurchase":-1}})");
        sales.AddMember("Type", rapidjson::Value(sale.c_str(), sales.GetAllocator()), sales.GetAllocator());
        section.RemoveMember("SalesData");
        section.AddMember("SalesData", rapidjson::Value(sales, section.GetAllocator()), section.GetAllocator());
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("products");
    section.Accept(writer);
    writer.Key("weeklychallenge");
    const std::string weekly = R"({"enabled":true,"drawings":20,"timer":60})";
    writer.RawValue(weekly.c_str(), weekly.size(), rapidjson::kObjectType);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace gameserver

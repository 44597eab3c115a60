/*
 * Keeps one table of translated texts for the process and fills it from a JSON strings file in the
 * bundle. LoadLanguage turns a locale into a file path, checks that the file parses and only then
 * refills the table the lookups read, so a load belongs before the first lookup.
 */
#include "LocalizationManager.h"

#include <cctype>

#include <rapidjson/document.h>

#include "StartupNotice.h"
#include "base/JsonReader.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

namespace {

const char kFallbackStrings[] = "translation/en_US/strings.json";

}  // namespace

LocalizationManager* LocalizationManager::GetInstance() {
    static LocalizationManager* instance = new LocalizationManager();
    return instance;
}

std::string LocalizationManager::StringsFileFor(const std::string& locale) {
    const size_t underscore = locale.find('_');
    std::string language = locale.substr(0, underscore);
    if (language == "no") language = "nb";
    // A locale without an underscore doubles as its own region: "fr" gives
    // translation/fr_FR/strings.json.
    std::string region = underscore == std::string::npos ? locale : locale.substr(underscore + 1);
    // toupper is undefined for negative values, which a plain char may hold, hence the cast.
    for (char& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "translation/" + language + "_" + region + "/strings.json";
}

void LocalizationManager::LoadLanguage(const std::string& locale) {
    auto* files = cocos2d::FileUtils::getInstance();
    std::string path = files->fullPathForFilename(StringsFileFor(locale));
    if (path.empty() || !files->isFileExist(path)) {
        path = files->fullPathForFilename(kFallbackStrings);
        if (path.empty() || !files->isFileExist(path)) {
            StartupNotice::Report("startup.strings_file_missing", "file", kFallbackStrings);
            return;
        }
    }
    const std::string json = files->getStringFromFile(path);
    rapidjson::Document document;
    std::string error;
    // This parse only proves the text is a JSON object before the table is cleared; a file that
    // fails here is reported, and en_US is not tried in its place.
    if (!cocos2d::JsonReader::parse(json, document, &error) || !document.IsObject()) {
        cocos2d::log("LocalizationManager: %s is not usable: %s", path.c_str(), error.c_str());
        StartupNotice::Report("startup.strings_file_missing", "file", path);
        return;
    }
    _table.Clear();
    _table.LoadJsonString(json);
}

const std::string& LocalizationManager::GetLanguageString(const std::string& key) {
    return _table.GetString(key);
}

bool LocalizationManager::IsValidKey(const std::string& key) {
    return _table.IsValidKey(key);
}

std::string LocalizationManager::ReplaceToken(const std::string& text, const std::string& token,
                                              const std::string& value) {
    std::string result;
    size_t from = 0;
    // An empty token would match at the same spot forever; the braces FormatString adds rule that
    // out.
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, from)) {
        result.append(text, from, at - from);
        result += value;
        from = at + token.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}

/*
 * Reads a configuration object into one list of texts per locale and hands out single texts by
 * index or at random. Sizes and texts both go through ListFor, so for one locale they come from
 * the same list.
 */
#include "LocalizedJsonStringInfo.h"

#include "GameSettings.h"
#include "base/RandomHelper.h"

namespace {

const char kSeparator[] = "&&";

// Yields at least one piece, even for empty text, so a stored list is never empty; "a&&" gives "a"
// and "".
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> pieces;
    size_t from = 0;
    for (size_t at = text.find(kSeparator); at != std::string::npos; at = text.find(kSeparator, from)) {
        pieces.push_back(text.substr(from, at - from));
        // 2 is the length of kSeparator; the two must change together.
        from = at + 2;
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

}  // namespace

void LocalizedJsonStringInfo::ReadLocalizedStrings(const rapidjson::Value& object) {
    _strings.clear();
    if (!object.IsObject()) return;
    auto readLocale = [&](const std::string& locale) {
        auto member = object.FindMember(locale.c_str());
        if (member == object.MemberEnd() || !member->value.IsString()) return;
        _strings[locale] = split(std::string(member->value.GetString(), member->value.GetStringLength()));
    };
    for (const auto& [locale, name] : GameSettings::GetLocaleToLanguageNameMap()) {
        if (!locale.empty()) readLocale(locale);
    }
    // ListFor falls back on "en", so it is read even when the language map does not name it.
    if (_strings.count("en") == 0) readLocale("en");
}

const std::vector<std::string>* LocalizedJsonStringInfo::ListFor(const std::string& locale) const {
    auto found = _strings.find(locale);
    // Locales match whole: without a list of its own, "de_de" goes straight to "en", not to "de".
    // The returned pointer holds until the next ReadLocalizedStrings.
    if (found == _strings.end()) found = _strings.find("en");
    return found == _strings.end() ? nullptr : &found->second;
}

std::string LocalizedJsonStringInfo::GetStringForLanguage(const std::string& locale, int index) const {
    const auto* list = ListFor(locale);
    if (list == nullptr || index < 0 || static_cast<size_t>(index) >= list->size()) return "";
    return (*list)[static_cast<size_t>(index)];
}

int LocalizedJsonStringInfo::GetStringListSizeForLanguage(const std::string& locale) const {
    const auto* list = ListFor(locale);
    return list == nullptr ? 0 : static_cast<int>(list->size());
}

std::string LocalizedJsonStringInfo::GetString() const {
    const int n = GetStringListSize();
    // Keeps the remainder below from dividing by zero; with three texts, a draw of 7 picks index
    // 1.
    if (n <= 0) return "";
    const auto draw = cocos2d::RandomHelper::getEngine()() % static_cast<unsigned>(n);
    return GetStringForLanguage(GameSettings::GetSelectedLocale(), static_cast<int>(draw));
}

int LocalizedJsonStringInfo::GetStringListSize() const {
    return GetStringListSizeForLanguage(GameSettings::GetSelectedLocale());
}

std::string LocalizedJsonStringInfo::GetString(int index) const {
    return GetStringForLanguage(GameSettings::GetSelectedLocale(), index);
}

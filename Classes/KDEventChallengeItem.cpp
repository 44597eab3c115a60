/*
 * Picks a challenge's name by exact locale key, trying no related locale before the plain name.
 */
#include "KDEventChallengeItem.h"

std::string KDEventChallengeItem::NameFor(const std::string& locale) const {
    const auto found = namesByLocale.find(locale);
    return found == namesByLocale.end() ? name : found->second;
}

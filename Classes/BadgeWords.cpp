/*
 * Derives a badge's image URL, its count of drawn words and a word's position from the badge's own
 * fields.
 */
#include "BadgeWords.h"

#include <algorithm>
#include <cmath>

#include "DisplaySettings.h"
#include "GameSettings.h"
#include "base/Director.h"

namespace {

// A tablet whose content scale gives more than one unit of this uses the large image folder.
constexpr double kLargeFolderScale = 0.2343566908835247;

// Off a tablet the small folder is used whatever the scale. On one, scale 4 gives about 0.94,
// which rounds up to 1 and stays small; 5 gives about 1.17, which rounds up to 2 and picks the
// large folder.
std::string sizeFolder() {
    if (!DisplaySettings::isIPad) return "768x1024";
    const double scale = cocos2d::Director::getInstance()->getContentScaleFactor() * kLargeFolderScale;
    return std::ceil(scale) != 1.0 ? "1536x2048" : "768x1024";
}

}  // namespace

std::string BadgeWords::GetImageUrl(int type) const {
    static const char* const kSuffixes[] = {"_se.png", "_sf.png", "_l.png"};
    if (type < 0 || type > 2) return "";
    return GameSettings::GetStaticAkamaiEndpointBaseString() + "/badges/" + sizeFolder() + "/" + imageKey +
           kSuffixes[type];
}

int BadgeWords::GetNumberOfWordsDrawn(uint8_t mask) const {
    const int count = static_cast<int>(words.size());
    if ((mask & kCompleteBit) != 0) return count;
    int drawn = 0;
    // Bits beyond the word list are ignored: with three words, mask 0x0D (bits 0, 2 and 3) gives
    // 2.
    for (int i = 0; i < count && i < 8; ++i) drawn += (mask >> i) & 1;
    return drawn;
}

int BadgeWords::IndexOf(const std::string& word) const {
    const auto found = std::find(words.begin(), words.end(), word);
    return found == words.end() ? -1 : static_cast<int>(found - words.begin());
}

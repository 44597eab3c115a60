#pragma once

#include <string>
#include <vector>

// The switches (environment variables) that choose how the desktop stand-in of a phone service answers:
// CC_ADS, CC_PHOTOS, CC_SHARE_SHEET, CC_GAME_CENTER, CC_STORE, CC_NETWORK_TYPE, CC_SIGN_UP, CC_EDITION. A
// value the stand-in does not know runs its default, as no value does, and is told once (until the switch
// reads otherwise), in one line naming the switch and its values:
//     CC_PHOTOS: unknown value "maybe"; one of granted, denied, ask, ask-allow, ask-deny (granted runs)
// A number switch (CC_STORE_DELAY, CC_ADS_SECONDS, CC_ADS_LOAD_SECONDS) tells a bad value the same way:
//     CC_STORE_DELAY: unknown value "abc"; a number of seconds from 0 to 3600 (1 runs)
class StandInSwitch {
public:
    // The switch's value when it is one of the values; the default when it is unset, empty or unknown.
    static std::string Read(const char* name, const std::vector<std::string>& values,
                            const std::string& fallback);
    // For a switch read in a way of its own: tells an unknown value once; whether the value is known.
    // `values` describes what the switch takes.
    static bool Known(const char* name, const std::string& value, bool known, const std::string& values,
                      const std::string& fallback);
    // A number of seconds from 0 to `most`; the fallback when unset, empty or anything else.
    static float Seconds(const char* name, float fallback, float most);
};

#pragma once

// Web pages that the about menu and the login screen open. All are fetched over TLS.
inline constexpr const char* TwitterURL = "https://social.drawguess.example/drawguessgame";
inline constexpr const char* FacebookURL = "https://community.drawguess.example/drawguessgame";
inline constexpr const char* PrivacyPolicyURL = "https://www.drawguess.example/privacy/policy";
inline constexpr const char* TermsOfServiceURL = "https://www.drawguess.example/legal/terms-of-service";
// The help centre the banned-player popup opens when no page of the player's language is known.
inline constexpr const char* HelpCentreURL = "https://help.drawguess.example/hc/en-us";

#pragma once

// Web pages that the about menu opens. All are fetched over TLS.
inline constexpr const char* TwitterURL = "https://social.drawguess.example/drawguessgame";
inline constexpr const char* FacebookURL = "https://community.drawguess.example/drawguessgame";
inline constexpr const char* PrivacyPolicyURL = "https://www.drawguess.example/privacy/policy";
inline constexpr const char* TermsOfServiceURL = "https://www.drawguess.example/legal/terms-of-service";

#pragma once

// Web pages that the about menu and the login screen open. All are fetched over TLS.
inline constexpr const char* TwitterURL = "https://social.drawguess.example/drawguessgame";
inline constexpr const char* FacebookURL = "https://community.drawguess.example/drawguessgame";
inline constexpr const char* PrivacyPolicyURL = "https://www.drawguess.example/privacy/policy";
inline constexpr const char* TermsOfServiceURL = "https://www.drawguess.example/legal/terms-of-service";
// The help centre the banned-player popup opens when no page of the player's language is known.
inline constexpr const char* HelpCentreURL = "https://help.drawguess.example/hc/en-us";

// The game's application on the social network: requests of other applications are left alone.
inline constexpr const char* SocialAppId = "714025938162547";
// The app invite's link (the network's app-link host with the game's app-link id) and preview image.
inline constexpr const char* SocialAppLinkURL = "https://applinks.social.example/803617254019386";
inline constexpr const char* SocialInvitePreviewURL =
    "https://static.drawguess.example/sketchara/facebook/wallpost_90.png";
// The store's review pages the rating card opens, one per edition.
inline constexpr const char* ReviewPageFreeURL = "https://apps.store.example/drawguess-free/reviews";
inline constexpr const char* ReviewPagePaidURL = "https://apps.store.example/drawguess/reviews";

#pragma once

// The editions' ids and secrets at the tracking web API, shared by the game and the loopback
// tracking service so that both agree on them. Made-up values: they open nothing but that service.
namespace TrackingApps {

struct App {
    const char* id;
    const char* secret;
};

// The QA and free edition (its id is also the game id of the attribution tracker).
inline constexpr App kEditionA{"4817203", "9c1e4a7b2d58f03e6a91c7d4b2e85f0a3c6d19b7"};
// The tablet edition for newer tablets.
inline constexpr App kEditionB{"4817311", "5e2b8d0c7a4f91e36b0d2c8a7e5f4136"};
// The paid edition.
inline constexpr App kEditionC{"4817425", "a03f7c9e51b2d846e0c3a9f17d5b28e4c6019fa3"};

inline constexpr App kAll[] = {kEditionA, kEditionB, kEditionC};

}  // namespace TrackingApps

#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Readers of the tracking web API's replies. Each takes the bytes as they came and returns nothing
// for a reply that is not the expected one, so that a reply changes nothing unless it reads whole.
class TrackingReply {
public:
    static constexpr size_t kMaxUserIdLength = 127;
    static constexpr size_t kMaxTokenLength = 255;

    struct Registration {
        uint64_t xid = 0;
        std::string userId;
    };
    struct Token {
        std::string token;
        // Seconds of server time; none when the reply gave none.
        std::optional<uint64_t> expires;
    };

    // "xid" a number from 1 within 64 bits, "userId" a text of 1 to kMaxUserIdLength bytes.
    static std::optional<Registration> ReadRegistration(const std::string& body);
    // "token" a text of at least one byte (a longer one than the settings keep is the caller's
    // matter); "expires", when present, a number within 64 bits.
    static std::optional<Token> ReadToken(const std::string& body);
    // Whether a batch reply reads: an object with a "calls" array.
    static bool ReadBatch(const std::string& body);
};

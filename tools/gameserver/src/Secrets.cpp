/*
 * Makes salts and tokens from OpenSSL's random bytes, derives password hashes with PBKDF2, and
 * builds MD5 texts for signatures and receipts. The functions share no state, so they can be
 * called in any order.
 */
#include "Secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <stdexcept>

namespace gameserver {
namespace Secrets {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr int kIterations = 20000;

std::string RandomBytes(size_t n) {
    std::string bytes(n, '\0');
    // RAND_bytes returns 1 on success; any other result throws, so a buffer still full of zeros is
    // not handed out as a salt or token.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(n)) != 1) {
        throw std::runtime_error("no random bytes");
    }
    return bytes;
}

}  // namespace

std::string NewSalt() {
    return RandomBytes(kSaltBytes);
}

std::string HashPassword(const std::string& password, const std::string& salt) {
    std::string hash(kHashBytes, '\0');
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                      kIterations, EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char*>(hash.data()));
    return hash;
}

bool SameBytes(const std::string& a, const std::string& b) {
    // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
    // texts.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string RandomToken(size_t n) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string token = RandomBytes(n);
    // The array's size counts its closing zero, hence the minus one: 62 characters remain, and a
    // byte of 65 becomes index 3, "D".
    for (char& c : token) c = kAlphabet[static_cast<unsigned char>(c) % (sizeof(kAlphabet) - 1)];
    return token;
}

namespace {

std::string Md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    // Two hex digits and the closing zero that snprintf writes.
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

}  // namespace

std::string Signature(const std::string& appName, const std::string& deviceId, const std::string& secret) {
    return Md5Hex(appName + deviceId + secret);
}

std::string StoreReceipt(const std::string& key, const std::string& storeProductId,
                         const std::string& transactionId) {
    // Key "k", product "p" and transaction "t" hash the text "k:p:t:", with the last colon
    // included.
    return Md5Hex(key + ":" + storeProductId + ":" + transactionId + ":");
}

}  // namespace Secrets
}  // namespace gameserver

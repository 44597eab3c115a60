#pragma once

#include <string>

namespace gameserver {

// Salted, slow password hashes (PBKDF2-HMAC-SHA256) and random tokens; passwords are never stored.
namespace Secrets {

std::string NewSalt();
std::string HashPassword(const std::string& password, const std::string& salt);
// Compares in time independent of where the texts differ.
bool SameBytes(const std::string& a, const std::string& b);
// n random letters and digits.
std::string RandomToken(size_t n);
// The request signature: lower-case hex MD5 of application name, device id and secret.
std::string Signature(const std::string& appName, const std::string& deviceId, const std::string& secret);
// The receipt of a store transaction: lower-case hex MD5 of key, product id and transaction id, each
// followed by ":".
std::string StoreReceipt(const std::string& key, const std::string& storeProductId,
                         const std::string& transactionId);

}  // namespace Secrets

}  // namespace gameserver

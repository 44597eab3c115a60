#pragma once

#include <string>

namespace wordlist {

// Writes the game's own word list for a locale as a new SQLite file at the path (an existing file
// is replaced). The English list ("en_us") also carries the badge tables. False, with the reason in
// error, when the file cannot be written.
bool BuildWordList(const std::string& path, const std::string& locale, std::string& error);

// The list's bytes, gzip-compressed as the static configuration host serves them; empty on failure.
std::string GzipFile(const std::string& path);
std::string Gzip(const std::string& bytes);

}  // namespace wordlist

#pragma once

#include <string>
#include <unordered_map>

// The result of one header request of the file downloader.
struct HeaderInfo {
    // A content type was given, the content length is known and the status is below 400.
    bool valid = false;
    std::string url;
    std::string contentType;
    // -1 when the server gave no length.
    double contentSize = -1;
    // 0 when no request could be made.
    long responseCode = 0;
    // Reply header lines, name as received to value.
    std::unordered_map<std::string, std::string> headers;

    // The value of the header named so in any letter case (names are case-insensitive in HTTP);
    // null when the reply has none.
    const std::string* Find(const std::string& name) const;
    // Keeps the value under the name, replacing the header of that name in any letter case, so that
    // a later line wins and look-ups never have to choose between two spellings.
    void Set(const std::string& name, std::string value);
};

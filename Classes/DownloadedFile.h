#pragma once

#include <rapidjson/document.h>

#include <string>

// Unpacking of files the downloader brought, so that a broken download never replaces a good file.
class DownloadedFile {
public:
    // Largest unpacked download; bounds what a hostile or broken file can make the game allocate.
    static constexpr int kMaxInflatedBytes = 64 * 1024 * 1024;

    // The writable folder's downloads folder, ending with "/".
    static std::string GetDownloadsPath();
    // Gunzips downloads/<name> into downloads/<name without its last extension> (name + ".json" when
    // it has none). A file that does not inflate to its end, or inflates to nothing, writes nothing,
    // so a good earlier copy stays; false then.
    static bool Decompress(const std::string& localName);
    // The inflated bytes of a gzip file; false when it does not inflate completely to at least one byte.
    static bool Inflate(const std::string& path, std::string& out);
    // Writes beside the target and renames over it, so a reader never sees half a file.
    static bool ReplaceFile(const std::string& path, const std::string& bytes);
    // Parses downloads/<localName>; false when the file is missing or is not a JSON object.
    static bool ReadJsonObject(const std::string& localName, rapidjson::Document& document);
};

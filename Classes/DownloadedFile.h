#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string>

// Unpacking of files the downloader brought, so that a broken download never replaces a good file.
class DownloadedFile {
public:
    // Largest packed file read and largest unpacked download, 64 MiB unless changed: bounds what a
    // hostile or broken file can make the game read, write and allocate.
    static size_t maxInflatedBytes;

    // The writable folder's downloads folder, ending with "/".
    static std::string GetDownloadsPath();
    // Gunzips downloads/<name> into downloads/<name without its last extension> (name + ".json" when
    // it has none). A file that does not inflate to its end, or inflates to nothing, writes nothing,
    // so a good earlier copy stays; false then.
    static bool Decompress(const std::string& localName);
    // Gunzips the file at packedPath into targetPath as a stream, a piece at a time, so that memory
    // stays small whatever the file's size. The pieces go to a file beside the target, which is
    // renamed over it only once the stream has reached its end and the file is written, on disk and
    // closed; on any failure the target keeps what it held.
    static bool InflateToFile(const std::string& packedPath, const std::string& targetPath);
    // Writes beside the target and renames over it once the bytes are written, on disk and closed,
    // so a reader never sees half a file and a failed write leaves the target as it was.
    static bool ReplaceFile(const std::string& path, const std::string& bytes);
    // Parses downloads/<localName>; false when the file is missing or is not a JSON object.
    static bool ReadJsonObject(const std::string& localName, rapidjson::Document& document);
};

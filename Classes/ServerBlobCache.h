#pragma once

#include <string>

class ServerBlob;

// Local copies of server blobs in "blobcache.db3" in the writable folder. The file is opened only by
// Clear (the unrecoverable-error path); until then, and whenever opening fails, every lookup misses
// and nothing is stored.
class ServerBlobCache {
public:
    static ServerBlobCache* GetInstance();

    // Fills revision, data and cache timestamp from a cached copy; false on a miss, blob unchanged.
    bool LoadBlob(ServerBlob* blob);
    bool SaveBlob(ServerBlob* blob);
    // True when the update ran, whether or not a row matched.
    bool UpdateTimestamp(const char* key);
    bool Invalidate(const char* key);
    // Keeps text under key, or forgets the key when nothing is left to keep: what the game holds on
    // disk until the server has it.
    void KeepText(const std::string& key, const std::string& text);
    // Starts again from an empty file.
    void Clear();
    // Opens the file as it stands (at login), so that every blob stored or read from then on is kept.
    void Open();

    // Closes the file, as at process start.
    static void Close();

private:
    ServerBlobCache() = default;
};

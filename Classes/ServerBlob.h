#pragma once

#include <string>
#include <vector>

// The unit of server storage: a keyed, revisioned byte string owned by one user. Keys are
// "<owner>:<name>", at most kMaxKeyLength characters.
class ServerBlob {
public:
    static constexpr size_t kMaxKeyLength = 255;
    // The largest inflated size UnzipData accepts.
    static constexpr size_t kCompressionBufferSize = 2097152;

    // The owner id is the decimal number in front of the first ":" of the key (0 without one); revision 0.
    ServerBlob(const char* key, const std::string& bucket);
    // Key "<owner>:<name>" with the name formatted from format; revision 1.
    ServerBlob(unsigned long long owner, const char* format, ...) __attribute__((format(printf, 3, 4)));
    virtual ~ServerBlob() = default;

    const std::string& GetKey() const { return _key; }
    void SetKey(unsigned long long owner, const char* name);
    const std::string& GetBucket() const { return _bucket; }
    void SetBucket(const std::string& bucket) { _bucket = bucket; }
    const std::string& GetPermissions() const { return _permissions; }
    void SetPermissions(const char* permissions);
    unsigned long long GetOwnerID() const { return _ownerId; }
    void SetOwnerID(unsigned long long owner) { _ownerId = owner; }
    long long GetRevision() const { return _revision; }
    void SetRevision(long long revision) { _revision = revision; }
    const std::vector<unsigned char>& GetData() const { return _data; }
    // Copies the bytes in.
    void SetData(const void* bytes, int length);
    // Copies the text without its terminator.
    void SetData(const std::string& text);
    // Replaces the data by its zlib-inflated form; false, data unchanged, when it is no zlib stream, is
    // damaged, or inflates to more than kCompressionBufferSize bytes.
    bool UnzipData();
    int GetNotify() const { return _notify; }
    void SetNotify(int notify) { _notify = notify; }
    // Server time (seconds) of the cached copy this blob was loaded from.
    int GetCacheTimestamp() const { return _cacheTimestamp; }
    void SetCacheTimestamp(int timestamp) { _cacheTimestamp = timestamp; }

private:
    std::string _key;
    std::string _bucket;
    std::string _permissions;
    unsigned long long _ownerId = 0;
    long long _revision = 0;
    std::vector<unsigned char> _data;
    int _notify = 0;
    int _cacheTimestamp = 0;
};

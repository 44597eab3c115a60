#pragma once

#include <httplib.h>
// The resolver headers httplib brings in define DELETE.
#undef DELETE

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace gameserver {

// One request as the server received it.
struct Received {
    std::string method;
    // Path and query exactly as sent.
    std::string target;
    std::string body;
};

// The requests the server received, in order, for tests to look at. It notes nothing until a test
// turns it on, and at most a bounded number of bytes: a running server must not grow with every
// request it is sent. The request that reaches the bound is noted cut, later ones not at all.
class RequestLog {
public:
    void Start(size_t limitBytes);
    // Called when a request's head has arrived, before its body is read.
    void NoteStart(const httplib::Request& request);
    // Called on the thread that noted the request's start, once its body has arrived.
    void NoteBody(const httplib::Request& request);
    std::vector<Received> Entries();
    void Clear();

private:
    // Bytes an entry counts for besides its texts.
    static constexpr size_t kEntryBytes = 64;

    // The room left for bytes; takes up to the wanted count from it.
    size_t Take(size_t wanted);

    std::mutex _mutex;
    bool _on = false;
    size_t _limitBytes = 0;
    size_t _usedBytes = 0;
    // Grows at each Clear, so that a body arriving after it finds no entry.
    uint64_t _generation = 0;
    std::vector<Received> _entries;
};

}  // namespace gameserver

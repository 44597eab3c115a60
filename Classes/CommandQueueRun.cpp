#include "CommandQueueRun.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "ServerBlob.h"
#include "ServerBlobCache.h"

namespace {

// Local only: never sent to the server.
const char kRunRecordName[] = "commandqueue_run";
constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

uint64_t HashOn(uint64_t hash, const std::vector<unsigned char>& data, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) hash = (hash ^ data[i]) * kFnvPrime;
    return hash;
}

// The appends that may have made the bytes after `from`: one per line, the last one perhaps cut.
long long PiecesAfter(const std::vector<unsigned char>& data, size_t from) {
    if (from >= data.size()) return 0;
    const auto lines = std::count(data.begin() + static_cast<long>(from), data.end(), '\n');
    return static_cast<long long>(lines) + (data.back() != '\n' ? 1 : 0);
}

}  // namespace

// A copy continues the run when it starts with the bytes run and its revision grew by no more than
// the appends that could have made the rest: a queue cleared and filled again with the same lines has
// a revision one greater (the clearing store) than its lines account for, and is run afresh.
size_t CommandQueueRun::Resume(unsigned long long owner, const std::vector<unsigned char>& data,
                               long long revision) {
    if (!_restored || _owner != owner) Restore(owner);
    const bool continues = _offset > 0 && data.size() > _offset && data[_offset] == '\n' &&
                           revision >= _revision && revision - _revision <= PiecesAfter(data, _offset + 1) &&
                           HashOn(kFnvOffset, data, 0, _offset + 1) == _hash;
    if (!continues) {
        StartAfresh(data, revision);
        return 1;
    }
    _revision = revision;
    return _offset + 1;
}

void CommandQueueRun::Ran(const std::vector<unsigned char>& data, size_t end) {
    _hash = HashOn(_hash, data, _offset + 1, end + 1);
    _offset = end;
    Keep();
}

void CommandQueueRun::Emptied(unsigned long long owner, long long revision) {
    _owner = owner;
    _restored = true;
    StartAfresh(std::vector<unsigned char>{'\n'}, revision);
    Keep();
}

void CommandQueueRun::Forget() {
    _restored = false;
    _owner = 0;
    _offset = 0;
    _hash = 0;
    _revision = 0;
}

void CommandQueueRun::StartAfresh(const std::vector<unsigned char>& data, long long revision) {
    _offset = 0;
    _hash = data.empty() ? kFnvOffset : HashOn(kFnvOffset, data, 0, 1);
    _revision = revision;
}

void CommandQueueRun::Restore(unsigned long long owner) {
    Forget();
    _owner = owner;
    _restored = true;
    ServerBlob kept(owner, "%s", kRunRecordName);
    if (!ServerBlobCache::GetInstance()->LoadBlob(&kept)) return;
    const std::vector<unsigned char>& bytes = kept.GetData();
    const std::string text(bytes.begin(), bytes.end());
    const char* first = text.data();
    const char* last = first + text.size();
    size_t offset = 0;
    uint64_t hash = 0;
    const auto [afterOffset, offsetError] = std::from_chars(first, last, offset);
    if (offsetError != std::errc() || afterOffset == last || *afterOffset != ' ') return;
    const auto [afterHash, hashError] = std::from_chars(afterOffset + 1, last, hash);
    if (hashError != std::errc() || afterHash != last) return;
    _offset = offset;
    _hash = hash;
    _revision = kept.GetRevision();
}

void CommandQueueRun::Keep() const {
    ServerBlob kept(_owner, "%s", kRunRecordName);
    kept.SetRevision(_revision);
    kept.SetData(std::to_string(_offset) + " " + std::to_string(_hash));
    ServerBlobCache::GetInstance()->SaveBlob(&kept);
}

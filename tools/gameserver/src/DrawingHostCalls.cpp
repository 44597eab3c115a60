#include <algorithm>
#include <optional>

#include "GameServer.h"
#include "Storage.h"

namespace gameserver {

const char kDrawingsBasePath[] = "drawings";

namespace {

constexpr size_t kFolderLength = 5;
constexpr char kDrawingName[] = "drawing_";
// A random game's drawings lie in a bucket of their own; the content host's address names only the
// key, so it looks in every bucket a drawing may be stored in.
constexpr const char* kDrawingBuckets[] = {"", "virus"};

// The first five characters of the key's reversed middle field (between its first "_" and the next,
// or the whole key without one): the folder a drawing lies in on the content host.
std::string FolderOf(const std::string& key) {
    std::string middle = key;
    const size_t first = key.find('_');
    if (first != std::string::npos) {
        const size_t next = key.find('_', first + 1);
        middle = key.substr(first + 1, next == std::string::npos ? std::string::npos : next - first - 1);
    }
    std::reverse(middle.begin(), middle.end());
    if (middle.size() > kFolderLength) middle.resize(kFolderLength);
    return middle;
}

bool IsDrawingKey(const std::string& key) {
    const size_t colon = key.find(':');
    return colon != std::string::npos && key.compare(colon + 1, sizeof(kDrawingName) - 1, kDrawingName) == 0;
}

Reply NotFound() {
    return Reply{404, "text/plain", "not found", {}};
}

// Anyone may fetch a drawing, as from a public content host; nothing else is served there.
Reply ServeDrawing(Call& call, const std::optional<Challenge>& challenge) {
    if (call.pathMatches.size() != 2) return NotFound();
    const std::string& folder = call.pathMatches[0];
    const std::string& key = call.pathMatches[1];
    if (!IsDrawingKey(key) || folder != FolderOf(key)) return NotFound();
    for (const char* bucket : kDrawingBuckets) {
        const std::optional<StoredBlob> blob = call.storage.ReadBlob(bucket, key);
        if (blob) return Reply{200, "application/octet-stream", blob->data, {}};
    }
    const Challenge::Drawing* drawing = challenge ? challenge->DrawingByKey(key) : nullptr;
    return drawing != nullptr ? Reply{200, "application/octet-stream", drawing->track, {}} : NotFound();
}

}  // namespace

void AddDrawingHostCalls(GameServer& server) {
    server.AddCall(
        std::string(kDrawingsBasePath) + "/([^/]+)/([^/]+)", Method::Get, Form::Open, ReplyKind::Json,
        [challenge = server.GetOptions().challenge](Call& call) { return ServeDrawing(call, challenge); });
}

}  // namespace gameserver

#include <zlib.h>

#include <optional>

#include "GameServer.h"
#include "Storage.h"

namespace gameserver {

namespace {

// Anyone logged in may read a blob, append to it (other players append to a command queue) or create
// one; only its owner may replace or destroy it, unless it was created with the permission "everyone".
constexpr char kEveryone[] = "everyone";

// The owner id of a key "owner:name": the digits it starts with; 0 for a key without ":". Nothing
// when the digits name a number beyond the range of an owner id.
std::optional<long long> OwnerOfKey(const std::string& key) {
    if (key.find(':') == std::string::npos) return 0;
    long long owner = 0;
    for (const char c : key) {
        if (c < '0' || c > '9') break;
        if (__builtin_mul_overflow(owner, 10, &owner) || __builtin_add_overflow(owner, c - '0', &owner)) {
            return std::nullopt;
        }
    }
    return owner;
}

// The checks every blob call starts with; a reply when one fails.
std::optional<Reply> Refuse(const Call& call, long long& user) {
    if (call.Param("key").empty()) return call.Error("missing_params");
    if (!OwnerOfKey(call.Param("key"))) return call.Error("invalid_params");
    user = call.SessionUser();
    if (user == 0) return call.Error("login");
    return std::nullopt;
}

bool MayReplace(const StoredBlob& blob, long long user) {
    return blob.owner == user || blob.permission == kEveryone;
}

Reply Stored(const StoredBlob& blob) {
    return Envelope()
        .Set("blob-revision", blob.revision)
        .Set("blob-size", static_cast<long long>(blob.data.size()))
        .ToReply();
}

// Runs the change on the stored blob after the shared checks; "invalid_key" when there is none.
template <class Change>
Reply OnExisting(Call& call, bool ownerOnly, Change change) {
    long long user = 0;
    if (auto refused = Refuse(call, user)) return *refused;
    const std::string bucket = call.Param("bucket");
    const std::string key = call.Param("key");
    std::optional<StoredBlob> blob = call.storage.ReadBlob(bucket, key);
    if (!blob) return call.Error("invalid_key");
    if (ownerOnly && !MayReplace(*blob, user)) return call.Error("permission");
    return change(*blob, bucket, key);
}

Reply Create(Call& call) {
    long long user = 0;
    if (auto refused = Refuse(call, user)) return *refused;
    const std::string bucket = call.Param("bucket");
    const std::string key = call.Param("key");
    if (call.storage.ReadBlob(bucket, key)) return call.Error("existing_key");
    const StoredBlob blob{*OwnerOfKey(key), call.Param("permission"), 1, call.body};
    call.storage.WriteBlob(bucket, key, blob);
    return Stored(blob);
}

Reply Store(Call& call) {
    long long user = 0;
    if (auto refused = Refuse(call, user)) return *refused;
    const std::string bucket = call.Param("bucket");
    const std::string key = call.Param("key");
    StoredBlob blob = call.storage.ReadBlob(bucket, key).value_or(StoredBlob{*OwnerOfKey(key), "", 0, ""});
    if (!MayReplace(blob, user)) return call.Error("permission");
    blob.revision += 1;
    blob.data = call.body;
    call.storage.WriteBlob(bucket, key, blob);
    return Stored(blob);
}

Reply CompareAndStore(Call& call) {
    return OnExisting(call, true,
                      [&call](StoredBlob& blob, const std::string& bucket, const std::string& key) {
                          if (blob.revision != call.IntParam("revision"))
                              return call.Error("revision_mismatch");
                          blob.revision += 1;
                          blob.data = call.body;
                          call.storage.WriteBlob(bucket, key, blob);
                          return Stored(blob);
                      });
}

Reply Append(Call& call) {
    return OnExisting(call, false,
                      [&call](StoredBlob& blob, const std::string& bucket, const std::string& key) {
                          blob.revision += 1;
                          blob.data += call.body;
                          call.storage.WriteBlob(bucket, key, blob);
                          return Stored(blob);
                      });
}

Reply Destroy(Call& call) {
    return OnExisting(call, true,
                      [&call](StoredBlob& blob, const std::string& bucket, const std::string& key) {
                          if (blob.revision != call.IntParam("revision"))
                              return call.Error("revision_mismatch");
                          call.storage.DestroyBlob(bucket, key);
                          return Envelope().ToReply();
                      });
}

Reply Read(Call& call) {
    return OnExisting(call, false, [](StoredBlob& blob, const std::string&, const std::string&) {
        return Reply::Blob(blob.data, blob.revision);
    });
}

Reply CompareAndRead(Call& call) {
    return OnExisting(call, false, [&call](StoredBlob& blob, const std::string&, const std::string&) {
        if (blob.revision == call.IntParam("revision")) return call.Error("revision_match");
        return Reply::Blob(blob.data, blob.revision);
    });
}

std::string Deflate(const std::string& text) {
    uLongf length = compressBound(static_cast<uLong>(text.size()));
    std::string packed(length, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), Z_BEST_COMPRESSION);
    packed.resize(length);
    return packed;
}

// The login bundle: every blob of the user in the empty bucket, by name, compressed; the revision is
// that of the user's game list. A user without a game list has no data yet.
Reply InitApp(Call& call) {
    return OnExisting(call, false, [&call](StoredBlob& gamelist, const std::string&, const std::string& key) {
        std::string document = "{";
        for (const auto& [blobKey, blob] : call.storage.BlobsOf(*OwnerOfKey(key))) {
            if (document.size() > 1) document += ",";
            document += JsonString(blobKey.substr(blobKey.find(':') + 1)) + ":" + JsonString(blob.data);
        }
        document += "}";
        return Reply::Blob(Deflate(document), gamelist.revision);
    });
}

}  // namespace

void AddBlobCalls(GameServer& server) {
    const auto json = ReplyKind::Json;
    const auto blob = ReplyKind::HeaderBlob;
    server.AddCall("mobile_controller/blob/create", Method::Post, Form::Plain, json, Create);
    server.AddCall("mobile_controller/blob/store", Method::Post, Form::Plain, json, Store);
    server.AddCall("mobile_controller/blob/cas", Method::Post, Form::Plain, json, CompareAndStore);
    server.AddCall("mobile_controller/blob/append", Method::Post, Form::Plain, json, Append);
    server.AddCall("mobile_controller/blob/read", Method::Get, Form::Plain, blob, Read);
    server.AddCall("mobile_controller/blob/car", Method::Get, Form::Plain, blob, CompareAndRead);
    server.AddCall("mobile_controller/blob/destroy", Method::Get, Form::Plain, json, Destroy);
    server.AddCall("mobile_controller/blob/init_app", Method::Get, Form::Plain, blob, InitApp);
}

}  // namespace gameserver

/*
 * Turns each blob request into one HTTP call. The constructor gives the base class the reply type,
 * the name and the operation code; Execute then builds the URL from the blob as it stands at that
 * moment and sends it. Create, store, CAS and append POST the blob's data, the others use GET and
 * send no body. The drawing read goes its own way: its URL is built at construction from a
 * separate key, and neither the blob's key nor the session id enters it.
 */
#include "ServerBlobOps.h"

#include <algorithm>

#include "GameSettings.h"
#include "ServerBlob.h"

namespace {

constexpr size_t kDrawingFolderLength = 5;

// The middle field of a drawing key: between its first "_" and the next one (or the end); the whole
// key when it has no "_".
std::string MiddleField(const std::string& key) {
    // In "7_abcdefg_3" the marks stand at 1 and 9, so 9 - 1 - 1 = 7 characters from position 2 are
    // taken: "abcdefg". "7_abc" has no second mark and gives "abc".
    const size_t first = key.find('_');
    if (first == std::string::npos) return key;
    const size_t next = key.find('_', first + 1);
    return key.substr(first + 1, next == std::string::npos ? std::string::npos : next - first - 1);
}

}  // namespace

BlobOp::BlobOp(ServerBlob* blob, IRequestCallBack* callback, const void* context, ResponseType type,
               const char* name, typeServerOperations operation)
    : YondelServerOp(callback, context, type, name, operation) {
    // The parameter hides the member of the same name, hence this->. The blob must not be null:
    // the helpers below use it without a check.
    this->blob = blob;
}

std::string BlobOp::EscapedKey() const {
    return GameSettings::Escape(blob->GetKey());
}
std::string BlobOp::EscapedBucket() const {
    return GameSettings::Escape(blob->GetBucket());
}
std::string BlobOp::EscapedSessionID() {
    // Read at each call, so a request carries the session id current when it is executed, not the
    // one from when the operation was created.
    return GameSettings::Escape(GameSettings::GetSessionID());
}

int BlobOp::SendBlob(const std::string& requestUrl) {
    return SendPost(requestUrl, blob->GetData());
}

CreateBlobOp::CreateBlobOp(ServerBlob* blob, IRequestCallBack* callback, const void* context)
    : BlobOp(blob, callback, context, ResponseJson, "CreateBlob", OP_CREATE_BLOB) {}

int CreateBlobOp::Execute() {
    const char* path = "mobile_controller/blob/create";
    // A blob without permissions leaves the parameter out altogether instead of sending it with no
    // value.
    if (blob->GetPermissions().empty()) {
        // The escaped strings are temporaries that live to the end of the whole statement, so
        // their c_str() pointers hold while the URL is formatted. Keeping such a pointer in a
        // variable for a later statement would leave it dangling.
        return SendBlob(YondelServer::MakeSecureURL(YondelServer::MobileData, path,
                                                    "key=%s&bucket=%s&session_id=%s%s", EscapedKey().c_str(),
                                                    EscapedBucket().c_str(), EscapedSessionID().c_str(), ""));
    }
    return SendBlob(YondelServer::MakeSecureURL(
        YondelServer::MobileData, path, "key=%s&permission=%s&bucket=%s&session_id=%s%s",
        EscapedKey().c_str(), GameSettings::Escape(blob->GetPermissions()).c_str(), EscapedBucket().c_str(),
        EscapedSessionID().c_str(), ""));
}

StoreBlobOp::StoreBlobOp(ServerBlob* blob, IRequestCallBack* callback, const void* context)
    : BlobOp(blob, callback, context, ResponseJson, "StoreBlob", OP_STORE_BLOB) {}

int StoreBlobOp::Execute() {
    // No revision goes along, so unlike CASBlobOp this call gives the server nothing to compare.
    return SendBlob(YondelServer::MakeSecureURL(YondelServer::MobileData, "mobile_controller/blob/store",
                                                "key=%s&bucket=%s&session_id=%s%s", EscapedKey().c_str(),
                                                EscapedBucket().c_str(), EscapedSessionID().c_str(), ""));
}

CASBlobOp::CASBlobOp(ServerBlob* blob, IRequestCallBack* callback, const void* context)
    : BlobOp(blob, callback, context, ResponseJson, "CASBlob", OP_CAS_BLOB) {}

int CASBlobOp::Execute() {
    // %lld has to match the long long of GetRevision, since the arguments are read by the format
    // alone. A blob built from a key text sends 0 until SetRevision is called.
    return SendBlob(YondelServer::MakeSecureURL(YondelServer::MobileData, "mobile_controller/blob/cas",
                                                "key=%s&bucket=%s&session_id=%s&revision=%lld%s",
                                                EscapedKey().c_str(), EscapedBucket().c_str(),
                                                EscapedSessionID().c_str(), blob->GetRevision(), ""));
}

AppendBlobOp::AppendBlobOp(ServerBlob* blob, IRequestCallBack* callback, const void* context)
    : BlobOp(blob, callback, context, ResponseJson, "AppendBlob", OP_APPEND_BLOB) {}

int AppendBlobOp::Execute() {
    return SendBlob(YondelServer::MakeSecureURL(YondelServer::MobileData, "mobile_controller/blob/append",
                                                "key=%s&bucket=%s&session_id=%s", EscapedKey().c_str(),
                                                EscapedBucket().c_str(), EscapedSessionID().c_str()));
}

// The reads through the service expect ResponseHeaderBlob, where the calls that send or destroy a
// blob expect ResponseJson.
ReadBlobOp::ReadBlobOp(ServerBlob* blob, IRequestCallBack* callback, const void* context)
    : BlobOp(blob, callback, context, ResponseHeaderBlob, "ReadBlob", OP_READ_BLOB) {}

int ReadBlobOp::Execute() {
    return SendGet(YondelServer::MakeSecureURL(YondelServer::MobileData, "mobile_controller/blob/read",
                                               "key=%s&bucket=%s&session_id=%s", EscapedKey().c_str(),
                                               EscapedBucket().c_str(), EscapedSessionID().c_str()));
}

CARBlobOp::CARBlobOp(ServerBlob* blob, IRequestCallBack* callback, const void* context)
    : BlobOp(blob, callback, context, ResponseHeaderBlob, "CARBlob", OP_CAR_BLOB) {}

int CARBlobOp::Execute() {
    // The revision is that of the copy at hand, for instance the one ServerBlobCache::LoadBlob put
    // into the blob; it must be set before Execute.
    return SendGet(YondelServer::MakeSecureURL(YondelServer::MobileData, "mobile_controller/blob/car",
                                               "key=%s&bucket=%s&session_id=%s&revision=%lld",
                                               EscapedKey().c_str(), EscapedBucket().c_str(),
                                               EscapedSessionID().c_str(), blob->GetRevision()));
}

DestroyBlobOp::DestroyBlobOp(ServerBlob* blob, IRequestCallBack* callback, const void* context)
    : BlobOp(blob, callback, context, ResponseJson, "DestroyBlob", OP_DESTROY_BLOB) {}

int DestroyBlobOp::Execute() {
    // A GET although it changes the server's state: everything the server needs is in the URL, and
    // the blob's data stays here.
    return SendGet(YondelServer::MakeSecureURL(YondelServer::MobileData, "mobile_controller/blob/destroy",
                                               "key=%s&bucket=%s&session_id=%s&revision=%lld",
                                               EscapedKey().c_str(), EscapedBucket().c_str(),
                                               EscapedSessionID().c_str(), blob->GetRevision()));
}

// The flag is only stored; Execute puts it neither into the URL nor into a body.
GetGameInitBlobOp::GetGameInitBlobOp(ServerBlob* blob, IRequestCallBack* callback, const void* context,
                                     bool flag)
    : BlobOp(blob, callback, context, ResponseHeaderBlob, "GetGameInitBlobOp", OP_GET_GAME_INIT_BLOB),
      flag(flag) {}

int GetGameInitBlobOp::Execute() {
    // Same parameters as CARBlobOp, on a path of its own.
    return SendGet(YondelServer::MakeSecureURL(YondelServer::MobileData, "mobile_controller/blob/init_app",
                                               "key=%s&bucket=%s&session_id=%s&revision=%lld",
                                               EscapedKey().c_str(), EscapedBucket().c_str(),
                                               EscapedSessionID().c_str(), blob->GetRevision()));
}

// The URL is built from the member key, not from the parameter, which may be null. This relies on
// key being declared before drawingUrl in the class, because members are initialised in the order
// of their declaration.
ReadChallengeDrawingBlobOp::ReadChallengeDrawingBlobOp(ServerBlob* blob, const char* key,
                                                       IRequestCallBack* callback, const void* context)
    : BlobOp(blob, callback, context, ResponseRawBlob, "ReadChallengeDrawingBlob",
             OP_READ_CHALLENGE_DRAWING_BLOB),
      key(key != nullptr ? key : ""),
      drawingUrl(DrawingURL(this->key)) {}

std::string ReadChallengeDrawingBlobOp::DrawingURL(const std::string& key) {
    std::string folder = MiddleField(key);
    // Reversed before the cut, so the folder comes from the end of the field: "abcdefg" becomes
    // "gfedcba", then "gfedc". A field of five characters or fewer is kept whole, "abc" as "cba".
    std::reverse(folder.begin(), folder.end());
    if (folder.size() > kDrawingFolderLength) folder.resize(kDrawingFolderLength);
    // Folder and key are escaped one by one, after the cut: the joining "/" stay separators, and
    // no escape sequence is split.
    return GameSettings::GetDrawingAkamaiEndpointBaseString() + "/" + GameSettings::Escape(folder) + "/" +
           GameSettings::Escape(key);
}

int ReadChallengeDrawingBlobOp::Execute() {
    // The key has no length limit here, so the finished URL is measured before use; one that is
    // too long is not requested, and the caller still gets its result from SendGet.
    if (drawingUrl.size() > YondelServer::kMaxURLLength) return SendGet("");
    return SendGet(drawingUrl);
}

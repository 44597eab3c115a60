#pragma once

#include <string>

#include "YondelServerOp.h"

class ServerBlob;

// The blob calls of the mobile-data service, in the plain URL form. Every call names the blob by its
// key and bucket and carries the session id; all three are percent-escaped so that no key can change
// the URL. The operation owns the blob from its creation on.
class BlobOp : public YondelServerOp {
protected:
    BlobOp(ServerBlob* blob, IRequestCallBack* callback, const void* context, ResponseType type,
           const char* name, typeServerOperations operation);
    std::string EscapedKey() const;
    std::string EscapedBucket() const;
    static std::string EscapedSessionID();
    // POSTs the blob's data.
    int SendBlob(const std::string& requestUrl);
};

// Sends the permission text, when the blob has one; "existing_key" when the key is taken.
class CreateBlobOp : public BlobOp {
public:
    CreateBlobOp(ServerBlob* blob, IRequestCallBack* callback, const void* context);
    int Execute() override;
};

class StoreBlobOp : public BlobOp {
public:
    StoreBlobOp(ServerBlob* blob, IRequestCallBack* callback, const void* context);
    int Execute() override;
};

// Stores only when the server still holds the blob's revision; the new revision comes back in the
// operation's revision, "revision_mismatch" when another write came first.
class CASBlobOp : public BlobOp {
public:
    CASBlobOp(ServerBlob* blob, IRequestCallBack* callback, const void* context);
    int Execute() override;
};

class AppendBlobOp : public BlobOp {
public:
    AppendBlobOp(ServerBlob* blob, IRequestCallBack* callback, const void* context);
    int Execute() override;
};

class ReadBlobOp : public BlobOp {
public:
    ReadBlobOp(ServerBlob* blob, IRequestCallBack* callback, const void* context);
    int Execute() override;
};

// Transfers the blob only when the server's revision differs from the blob's; "revision_match" when not.
class CARBlobOp : public BlobOp {
public:
    CARBlobOp(ServerBlob* blob, IRequestCallBack* callback, const void* context);
    int Execute() override;
};

class DestroyBlobOp : public BlobOp {
public:
    DestroyBlobOp(ServerBlob* blob, IRequestCallBack* callback, const void* context);
    int Execute() override;
};

// The login bundle: a zlib-compressed JSON document with the user's records.
class GetGameInitBlobOp : public BlobOp {
public:
    GetGameInitBlobOp(ServerBlob* blob, IRequestCallBack* callback, const void* context, bool flag);
    int Execute() override;

    // Kept for the requester.
    bool flag;
};

// A challenge drawing from the drawings content host: a plain GET, raw bytes back.
class ReadChallengeDrawingBlobOp : public BlobOp {
public:
    ReadChallengeDrawingBlobOp(ServerBlob* blob, const char* key, IRequestCallBack* callback,
                               const void* context);
    int Execute() override;

    // The drawings base, "/", the first five characters of the key's reversed middle field, "/", the key.
    static std::string DrawingURL(const std::string& key);

    std::string key;
    std::string drawingUrl;
};

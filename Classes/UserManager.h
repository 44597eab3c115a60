#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RevisionedSaver.h"
#include "YondelServerOp.h"

class FacebookFriendListAvailableEvent;
class ServerBlob;
class UserData;

// The registry of player records by user id: the local player's and those of opponents and friends,
// with the two-way map between user ids and social ids. Fills records from the login's game-init
// document, reads other players' records by compare-and-read (the blob cache in front), and keeps the
// local record on the server through one revisioned saver. Records are made here and kept for the
// life of the process.
class UserManager : public IRequestCallBack {
public:
    static UserManager* GetInstance();

    UserData* GetUserData(uint64_t id) const;
    UserData* GetUserData(const std::string& id) const;
    UserData* GetLocalUserData() const;
    std::string GetLocalUserId() const;

    void MapIDToFacebookID(uint64_t id, uint64_t socialId);
    void MapFacebookIDToID(uint64_t socialId, uint64_t id);
    uint64_t GetFacebookIDByID(uint64_t id) const;
    uint64_t GetIDByFacebookID(uint64_t socialId) const;

    void CreateUserData();
    UserData* LoadLocalUserData(bool wasGuest);
    void LoadUserDataFromLoginResponse(ServerBlob* blob);
    UserData* LoadUserData(uint64_t id);
    void SaveLocalUser();
    // A change of the local record is not stored yet (a store out, waiting or kept on disk).
    bool HoldsUnstoredChange() const;
    void LookupFacebookUsers(FacebookFriendListAvailableEvent* event);
    void SendInstallerOrLapserPN(const std::vector<uint64_t>& socialIds);
    void OnLocalUserLeftMatchQueue();
    void OnLocaleChange();
    // A compare-and-read of the record is out.
    bool IsLoading(uint64_t id) const;
    void ClearPendingLoad(uint64_t id);

    void Callback(YondelServerOp* op, const void* context) override;

    // Reads a record from a blob and announces it; false, the record unchanged, when the blob is no
    // record.
    static bool UpdateUserState(UserData* user, ServerBlob* blob, const void* context);

    // Tests: an empty registry, as in a new process.
    void Reset();

private:
    UserManager();

    UserData* Register(uint64_t id);
    bool DefersRead(uint64_t id);
    void KeepLocalRecordOnDisk();
    // True when a change an ended run kept on disk was taken into the record and is being sent.
    bool ResumeUnsentRecord(UserData& user);
    void ResumeFirstStore(const ServerBlob& sent);
    // The fields the local player's device owns, set anew at every login.
    void RefreshLocalRecord(UserData& user);
    void OnCreateOrStoreReply(YondelServerOp* op);
    void OnReadReply(YondelServerOp* op);
    void OnGameInitReply(YondelServerOp* op);
    void OnLookupReply(YondelServerOp* op, const void* context);
    void OnStored(const ServerBlob& stored);
    void OnConflict(const ServerBlob& server);
    bool IsWaitingForLocalPlayer(uint64_t friendId) const;

    std::map<uint64_t, UserData*> _users;
    // Records replaced by a newer login's copy; screens may still show them.
    std::vector<UserData*> _retired;
    std::map<uint64_t, int> _pendingLoads;
    bool _pushSent = false;
    std::map<uint64_t, uint64_t> _socialIdByUser;
    std::map<uint64_t, uint64_t> _userBySocialId;
    // A create or plain store of the local record is out; saves meanwhile wait for its reply.
    bool _firstStoreOut = false;
    bool _saveWaiting = false;
    std::unique_ptr<RevisionedSaver> _saver;
    // The friends lookup under way: the server takes a bounded number of ids a call, so a long friends
    // list goes in pages; the friends the pages mapped are announced once, when the last page answers.
    struct FriendsLookup {
        // Numbers each lookup, so that a page of an earlier one changes nothing.
        uintptr_t number = 0;
        int pagesOut = 0;
        bool anyMapped = false;
        std::vector<uint64_t> socialIds;
    };
    FriendsLookup _lookup;
};

#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <memory>

#include "IncrementalFeatureState.h"
#include "YondelServerOp.h"

class RevisionedSaver;
class ServerBlob;

// Loads the local player's feature blob at login (from the login document when it carries it),
// creates it for a new player and stores it whenever a record changes: one store at a time through a
// revisioned saver, the newest waiting save winning. The change not stored yet is kept on disk, so that
// one left by a logout or an ended run is taken in and sent at the player's next login. A store that finds
// another device's blob takes that blob in (the change here is dropped) and announces it like a load.
//
// The object lives for the whole process so that replies to calls sent before a logout still reach a
// receiver; they carry the generation they were sent in and are dropped once it has passed.
class IncrementalFeatureManager : public IRequestCallBack {
public:
    static IncrementalFeatureManager* GetInstance();
    // Forgets every player's state and the saves out (at logout); late replies change nothing.
    static void Dispose();

    void Init();
    // Forgets the states, the store out and the waiting save.
    void Clear();

    IncrementalFeatureState* FindLocalFeatureState() const;
    // A new player: the blob is asked for and created when the server has none.
    IncrementalFeatureState* LoadLocalFeature();
    // From the whole login document; asks the server only when the document lacks the blob.
    IncrementalFeatureState* LoadLocalFeature(const rapidjson::Value& document);
    IncrementalFeatureState* InternalLoadFeatureState(uint64_t userId);
    IncrementalFeatureState* InternalLoadFeatureState(uint64_t userId, const rapidjson::Value& document);
    void SaveLocalFeature();
    // The local player's record of that class (by its feature id); null before the blob is loaded.
    template <class Record>
    Record* FindLocalRecord() const {
        IncrementalFeatureState* state = FindLocalFeatureState();
        return state != nullptr ? dynamic_cast<Record*>(state->GetFeatureData(Record::kFeatureId)) : nullptr;
    }

    void Callback(YondelServerOp* op, const void* context) override;

private:
    IncrementalFeatureManager();
    ~IncrementalFeatureManager() override;

    IncrementalFeatureState* FindOrCreateState(uint64_t userId);
    IncrementalFeatureState* StateOf(const ServerBlob* blob) const;
    IncrementalFeatureState* StateOf(uint64_t owner) const;
    void ResumeUnsent(IncrementalFeatureState& state);
    bool DefersRead(uint64_t userId);
    void ReadBlob(uint64_t userId);
    void Create(IncrementalFeatureState& state);
    void TakeIn(IncrementalFeatureState& state, const ServerBlob& blob);
    void OnLoaded(YondelServerOp& op);
    void OnCreated(YondelServerOp& op);
    void OnStored(const ServerBlob& stored);
    void OnConflict(const ServerBlob& server);
    void FirstStoreDone();
    const void* Token() const;

    std::map<uint64_t, std::unique_ptr<IncrementalFeatureState>> _states;
    std::unique_ptr<RevisionedSaver> _saver;
    // The first read of the blob, its creation or the read-back of an unconfirmed creation is out:
    // saves wait for the revision it brings.
    bool _awaitingBlob = false;
    bool _saveWaiting = false;
    int _creations = 0;
    uintptr_t _generation = 1;
};

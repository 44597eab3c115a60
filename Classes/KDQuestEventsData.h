#pragma once

#include <list>
#include <map>
#include <string>

#include "IFeatureData.h"

// The player's special-event progress in the per-user feature blob: the event it belongs to, the event
// words drawn and offered, each challenge's state and which parts of the event are completed. Every
// change saves the whole blob through its manager.
//
// The record follows one event at a time: whenever its event id changes, the word lists and the part
// flags of the earlier event are dropped, so a new event never starts with an old event's progress.
class KDQuestEventsData : public IFeatureData {
public:
    static constexpr const char* kFeatureId = "Events";
    static constexpr const char* kWords = "Words";
    static constexpr const char* kChallenges = "Challenges";

    using Attributes = std::map<std::string, int>;
    // Challenge id (decimal) -> its attributes.
    using ChallengeTable = std::map<std::string, Attributes>;

    KDQuestEventsData() = default;
    ~KDQuestEventsData() override = default;

    // Members of the wrong kind are skipped; a read replaces the challenge table of the event read.
    bool ReadFromObject(const rapidjson::Value& object) override;
    bool WriteToJSON(rapidjson::Writer<rapidjson::StringBuffer>& writer) override;

    int GetEventId() const { return _eventId; }
    int GetChallengeDrawingsGuessed(int eventId, int challengeId) const;
    int GetNextDrawingIDForChallenge(int eventId, int challengeId) const;
    bool IsUnlockedChallenge(int eventId, int challengeId) const;
    bool IsCompletedChallenge(int eventId, int challengeId) const;
    bool IsEventEnabled(int eventId) const { return IsUnlockedChallenge(eventId, 1); }

    void IncrementProgressForEventChallenge(int eventId, int challengeId, int coins);
    // Unlocks the challenge for that event (which becomes the record's event) keeping its counts.
    void unlockAndInitChallengeData(int eventId, int challengeId);
    void completeAndCloseChallenge(int eventId, int challengeId);
    void CompleteEventType(const std::string& type);
    bool IsEventTypeCompleted(int eventId, const std::string& type) const;

    void AddWordToDrawnList(int eventId, int wordId);
    int GetWordsDrawnCount(int eventId) const;
    void updateCurrentlyShownWordIds(const std::list<int>& ids);
    std::list<int> GetCurrentlyShownEventWordIds() const { return _shownWordIds; }
    std::list<int> GetDrawnEventWordIds() const { return _drawnWordIds; }

private:
    const Attributes* FindChallenge(int eventId, int challengeId) const;
    int Attribute(int eventId, int challengeId, const char* name) const;
    // A new event id drops the earlier event's words and part flags.
    void SetEventId(int eventId);
    void ReadWords(const rapidjson::Value& words);
    void ReadChallenges(const rapidjson::Value& challenges);
    void ReadCompletion(const rapidjson::Value& completion);
    void WriteWords(rapidjson::Writer<rapidjson::StringBuffer>& writer) const;
    void WriteChallenges(rapidjson::Writer<rapidjson::StringBuffer>& writer, int eventId) const;
    static void Save();

    int _eventId = -1;
    std::list<int> _drawnWordIds;
    std::list<int> _shownWordIds;
    // Event id (decimal) -> its challenges.
    std::map<std::string, ChallengeTable> _challenges;
    std::map<std::string, bool> _completion;
};

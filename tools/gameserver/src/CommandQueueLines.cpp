#include "CommandQueueLines.h"

#include <rapidjson/document.h>

#include "Storage.h"
#include "base/JsonReader.h"

namespace gameserver {

namespace {

// The members through which a command names the player it comes from.
constexpr const char* kSenderMembers[] = {"SourceUserID", "friend_id", "Reward"};

void CreateShareTable(Storage& storage) {
    storage.Run(
        "CREATE TABLE IF NOT EXISTS queue_shares(owner INTEGER NOT NULL, sender INTEGER NOT NULL, bytes "
        "INTEGER "
        "NOT NULL, PRIMARY KEY(owner, sender))");
}

long long ShareUsed(Storage& storage, long long owner, long long sender) {
    CreateShareTable(storage);
    const auto rows =
        storage.Rows("SELECT bytes FROM queue_shares WHERE owner = ? AND sender = ?", {owner, sender});
    return rows.empty() || rows[0][0].empty() ? 0 : std::stoll(rows[0][0]);
}

// Whether a member that names a sender names anyone but this one; every member of that name counts,
// so that a repeated name cannot hide one.
bool NamesAnother(const rapidjson::Value& command, long long sender) {
    for (auto member = command.MemberBegin(); member != command.MemberEnd(); ++member) {
        const std::string name(member->name.GetString(), member->name.GetStringLength());
        for (const char* senderMember : kSenderMembers) {
            if (name != senderMember) continue;
            if (!member->value.IsUint64() || static_cast<long long>(member->value.GetUint64()) != sender)
                return true;
        }
    }
    return false;
}

// What goes before the lines so that they start on a line of their own: the owner's game reads a
// queue from its second byte, and an unfinished last line is ended rather than continued.
std::string SeparatorFor(const std::string& stored, const std::string& lines) {
    if (stored.empty()) return !lines.empty() && lines[0] == '\n' ? "" : "\n";
    return stored.back() == '\n' ? "" : "\n";
}

}  // namespace

size_t CommandQueueLines::EscapedLength(const std::string& text) {
    size_t length = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') {
            length += 2;
        } else if (byte < 0x20) {
            length += 6;
        } else {
            ++length;
        }
    }
    return length;
}

std::string CommandQueueLines::Refusal(Storage& storage, long long owner, long long sender,
                                       const std::string& stored, const std::string& lines) {
    // Only whole lines: a line left open would run on into the next sender's.
    if (lines.empty() || lines.back() != '\n') return "invalid_params";
    size_t at = 0;
    while (at < lines.size()) {
        const size_t end = lines.find('\n', at);
        rapidjson::Document command;
        if (cocos2d::JsonReader::parse(lines.substr(at, end - at), command) && command.IsObject() &&
            NamesAnother(command, sender))
            return "permission";
        at = end + 1;
    }
    const size_t added = EscapedLength(SeparatorFor(stored, lines) + lines);
    if (EscapedLength(stored) + added > kMaxQueueBytes) return "invalid_params";
    if (static_cast<size_t>(ShareUsed(storage, owner, sender)) + added > kSenderShareBytes)
        return "invalid_params";
    return "";
}

std::string CommandQueueLines::Add(Storage& storage, long long owner, long long sender,
                                   const std::string& stored, const std::string& lines) {
    const std::string added = SeparatorFor(stored, lines) + lines;
    const long long used = ShareUsed(storage, owner, sender) + static_cast<long long>(EscapedLength(added));
    storage.Run("INSERT OR REPLACE INTO queue_shares(owner, sender, bytes) VALUES(?, ?, ?)",
                {owner, sender, used});
    return stored + added;
}

void CommandQueueLines::Cleared(Storage& storage, long long owner) {
    CreateShareTable(storage);
    storage.Run("DELETE FROM queue_shares WHERE owner = ?", {owner});
}

}  // namespace gameserver

#pragma once

#include <string>

namespace gameserver {

class Storage;

// What other players add to a player's command queue. Each sends whole lines ("\n" ends each), and a
// line names no sender but the one who sends it: the queue's owner runs what a line says in the name
// of the player it names. The queue is carried in its owner's login bundle and bounded there; each
// sender has a share of that bound, so that one sender's lines never keep the others' out. The shares
// are kept in the file and start afresh when the owner stores or destroys his queue (he clears it after
// running it).
class CommandQueueLines {
public:
    // The whole queue, as its owner's login bundle carries it: at most this much written out as JSON.
    static constexpr size_t kMaxQueueBytes = 256 * 1024;
    // What one sender's lines may take of it until the owner clears it.
    static constexpr size_t kSenderShareBytes = kMaxQueueBytes / 16;

    // The error name that refuses the sender's lines for the queue as stored; empty when they may go in.
    static std::string Refusal(Storage& storage, long long owner, long long sender, const std::string& stored,
                               const std::string& lines);
    // The stored queue with the lines added, the sender's share charged with them.
    static std::string Add(Storage& storage, long long owner, long long sender, const std::string& stored,
                           const std::string& lines);
    // The owner stored or destroyed his queue: every sender's share is whole again.
    static void Cleared(Storage& storage, long long owner);
    // The length of the text written out as a JSON string (its quotes left out).
    static size_t EscapedLength(const std::string& text);
};

}  // namespace gameserver

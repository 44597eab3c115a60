#pragma once

#include <string>

class ServerBlob;

// The login bundle holds records other players stored. One nested deeper than the JSON reader reads
// would make the whole bundle unreadable, and the player could never log in again: such a record is
// left out, with a log line, and the rest of the bundle is read as usual.
class LoginBundle {
public:
    // Removes from the bundle's text every record (an entry of one of its sections) nested too deep to
    // read; the number removed.
    static int DropUnreadableRecords(ServerBlob& bundle);
    static std::string WithoutUnreadableRecords(const std::string& text, int& dropped);
};

#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gameserver {

class GameServer;

// A file the static configuration host serves.
struct StaticFile {
    std::string body;
    // Empty: the reply names no content type.
    std::string contentType = "application/octet-stream";
    // Extra reply headers, such as the cache validators.
    std::vector<std::pair<std::string, std::string>> headers;
    // Sent in chunks, without a length.
    bool withoutLength = false;
    // A 302 to this target instead of the file; "" for a 302 without "Location". The redirect names
    // a content type unless contentType is empty.
    std::optional<std::string> redirectTo;
};

// The files of the static host, under "static/<name>", which tests change while it runs.
class StaticHost {
public:
    void Put(const std::string& name, StaticFile file);
    void Remove(const std::string& name);
    std::optional<StaticFile> Get(const std::string& name);

private:
    std::mutex _mutex;
    std::map<std::string, StaticFile> _files;
};

// Serves the host's files from the game server's address; the host must outlive the server.
void AddStaticCalls(GameServer& server, StaticHost& host);

}  // namespace gameserver

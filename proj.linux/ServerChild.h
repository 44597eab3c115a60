#pragma once

#include <sys/types.h>

#include <string>

// The loopback game server that a run of the game starts beside itself: a child process on a port the
// system picks, with its database, log and URL file in one folder. The child ends with the game: at
// Stop, at the game's exit, and by the parent-death signal should the game die first. Its log stays.
class ServerChild {
public:
    static constexpr const char* kDatabaseName = "gameserver.db3";
    static constexpr const char* kLogName = "gameserver.log";
    static constexpr const char* kURLFileName = "url";

    ServerChild() = default;
    ~ServerChild();
    ServerChild(const ServerChild&) = delete;
    ServerChild& operator=(const ServerChild&) = delete;

    enum class Outcome { Started, ProgramMissing, NotListening };

    // Starts the program and waits up to the limit for it to name its port.
    Outcome Start(const std::string& program, const std::string& folder, int waitMilliseconds = 10000);
    void Stop();

    bool IsRunning() const { return _pid > 0; }
    pid_t GetPid() const { return _pid; }
    int GetPort() const { return _port; }
    // "http://127.0.0.1:<port>/".
    std::string BaseURL() const;
    std::string LogPath() const { return _folder + "/" + kLogName; }
    std::string URLFilePath() const { return _folder + "/" + kURLFileName; }

    // The port that a log names in its "listening on port N" line; 0 when none yet.
    static int PortInLog(const std::string& logText);
    // Whether something accepts connections at the host and port of an "http://host:port/" address.
    static bool IsReachable(const std::string& url);

private:
    pid_t _pid = -1;
    int _port = 0;
    std::string _folder;
};

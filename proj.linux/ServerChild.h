#pragma once

#include <sys/types.h>

#include <string>

// The loopback game server that a run of the game starts beside itself: a child process on a port the
// system picks, with its database, log and URL file in one folder. The child ends with the game: at
// Stop, at the game's exit, and by the parent-death signal should the game die first. Its log stays.
//
// One server serves a folder: the game that starts it holds the folder's lock for as long as it or its
// server lives, and only that game writes and removes the URL file. A game that finds the lock taken
// plays against the server the URL file names.
class ServerChild {
public:
    static constexpr const char* kDatabaseName = "gameserver.db3";
    static constexpr const char* kLogName = "gameserver.log";
    static constexpr const char* kURLFileName = "url";
    static constexpr const char* kLockName = "server.lock";

    ServerChild() = default;
    ~ServerChild();
    ServerChild(const ServerChild&) = delete;
    ServerChild& operator=(const ServerChild&) = delete;

    // Shared: another game's server serves the folder; BaseURL() names it.
    enum class Outcome { Started, Shared, ProgramMissing, NotListening };

    // Starts the program and waits up to the limit for it to name its port; when another game holds the
    // folder, waits up to the limit for its URL file to name a server that answers.
    Outcome Start(const std::string& program, const std::string& folder, int waitMilliseconds = 10000);
    // Ends a server of our own, with its URL file and lock; forgets a shared one.
    void Stop();

    // Whether a server of our own runs.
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
    enum class FolderLock { Taken, HeldByAnother, Unavailable };
    // Takes the folder's lock without waiting.
    FolderLock lockFolder();
    void unlockFolder();
    Outcome startOwn(const std::string& program, int waitMilliseconds);
    Outcome useShared(int waitMilliseconds);
    // Removes the URL file when it still names our server.
    void removeOwnURLFile() const;

    pid_t _pid = -1;
    int _port = 0;
    int _lockFd = -1;
    std::string _folder;
};

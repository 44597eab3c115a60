#pragma once

#include <string>

// One game per player folder: two games writing the same settings, downloads and saved turns would
// overwrite each other's files. The game holds a lock on a file in the folder for as long as it runs;
// the system lets go of it however the game ends.
class PlayerFolderLock {
public:
    static constexpr const char* kLockName = ".game.lock";

    PlayerFolderLock() = default;
    ~PlayerFolderLock();
    PlayerFolderLock(const PlayerFolderLock&) = delete;
    PlayerFolderLock& operator=(const PlayerFolderLock&) = delete;

    // Takes the folder (a path ending in '/'); false when another game holds it. A folder that cannot
    // hold the lock file is left to the start-up's own check of the folder.
    bool Take(const std::string& folder);

private:
    int _fd = -1;
};

#pragma once

#include <functional>
#include <map>
#include <vector>

// Settings writes the file refused (another process held it past the busy timeout, a full disk),
// kept, newest per key, and tried again on the scheduler until the file takes them, so a setting
// the screen already shows is not lost at the next start. The waits double from the first delay up
// to the longest, counted in the scheduler's time.
//
// A file that could not even be opened at start (locked by another process) is waited for the same
// way: each try first asks the file to be opened again, and only then writes what was kept.
//
// While anything waits the file is known busy: callers queue new writes here instead of meeting the
// lock again, so a run of setters costs no wait each.
class SettingsWriteQueue {
public:
    // Stores one value; false when the file refused it.
    using Writer = std::function<bool(int key, const std::vector<unsigned char>& bytes, bool scrambled)>;
    // Opens the file that could not be opened before; false while it still cannot be.
    using Opener = std::function<bool()>;

    static constexpr float kFirstDelaySeconds = 1.0f;
    static constexpr float kLongestDelaySeconds = 32.0f;

    SettingsWriteQueue(Writer writer, Opener opener);
    ~SettingsWriteQueue();
    SettingsWriteQueue(const SettingsWriteQueue&) = delete;
    SettingsWriteQueue& operator=(const SettingsWriteQueue&) = delete;

    // Keeps the value in place of any older one of the key and waits for the next try.
    void Add(int key, std::vector<unsigned char> bytes, bool scrambled);
    // The file could not be opened: the next tries open it before they write.
    void WaitForFile();
    // Tries once now: opens the file when it waits for it, then every waiting write; what the file
    // refuses again stays.
    void Flush();
    // Forgets every waiting write and stops trying.
    void Clear();
    // Whether writes or the file itself still wait: a new write must be queued, not tried.
    bool IsWaiting() const { return _fileClosed || !_pending.empty(); }
    bool IsWaitingForFile() const { return _fileClosed; }
    // Whether a write of the key waits: its value in memory is newer than the file's.
    bool Holds(int key) const { return _pending.count(key) != 0; }

private:
    struct Write {
        std::vector<unsigned char> bytes;
        bool scrambled = false;
    };

    void tick(float dt);
    void startWaiting();
    void stopWaiting();

    Writer _writer;
    Opener _opener;
    std::map<int, Write> _pending;
    bool _fileClosed = false;
    float _delay = kFirstDelaySeconds;
    float _remaining = 0.0f;
    bool _waiting = false;
};

#pragma once

#include <functional>
#include <map>
#include <vector>

// Settings writes the file refused (another process held it past the busy timeout, a full disk),
// kept, newest per key, and tried again on the scheduler until the file takes them, so a setting
// the screen already shows is not lost at the next start. The waits double from the first delay up
// to the longest, counted in the scheduler's time.
class SettingsWriteQueue {
public:
    // Stores one value; false when the file refused it.
    using Writer = std::function<bool(int key, const std::vector<unsigned char>& bytes, bool scrambled)>;

    static constexpr float kFirstDelaySeconds = 1.0f;
    static constexpr float kLongestDelaySeconds = 32.0f;

    explicit SettingsWriteQueue(Writer writer);
    ~SettingsWriteQueue();
    SettingsWriteQueue(const SettingsWriteQueue&) = delete;
    SettingsWriteQueue& operator=(const SettingsWriteQueue&) = delete;

    // Keeps the value in place of any older one of the key and waits for the next try.
    void Add(int key, std::vector<unsigned char> bytes, bool scrambled);
    // A newer value of the key was stored: the waiting one must not overwrite it.
    void Drop(int key);
    // Tries every waiting write once now; those the file refuses again stay.
    void Flush();
    // Forgets every waiting write and stops trying.
    void Clear();
    bool IsEmpty() const { return _pending.empty(); }

private:
    struct Write {
        std::vector<unsigned char> bytes;
        bool scrambled = false;
    };

    void tick(float dt);
    void startWaiting();
    void stopWaiting();

    Writer _writer;
    std::map<int, Write> _pending;
    float _delay = kFirstDelaySeconds;
    float _remaining = 0.0f;
    bool _waiting = false;
};

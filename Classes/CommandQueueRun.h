#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// How much of the local player's command queue has been run: the offset of the newline that ends the
// last line run, a hash of the queue's bytes up to it, and the queue's revision when they were read.
// Kept in the blob cache once the changes of the lines run are on disk, so that neither a crash before
// the clearing store nor a new login runs a line again, and a crash before it runs them again.
class CommandQueueRun {
public:
    // Where to start running this copy of the queue: after the part already run when the copy continues
    // it; else at its first line, the run starting afresh.
    size_t Resume(unsigned long long owner, const std::vector<unsigned char>& data, long long revision);
    // The line that ends at the newline at `end` has run.
    void Ran(const std::vector<unsigned char>& data, size_t end);
    // The queue holds only its leading newline, at that revision.
    void Emptied(unsigned long long owner, long long revision);
    // Forgets the run in memory only; the next Resume reads the kept copy.
    void Forget();
    int Offset() const { return static_cast<int>(_offset); }

private:
    void Restore(unsigned long long owner);
    void StartAfresh(const std::vector<unsigned char>& data, long long revision);
    void Keep() const;

    unsigned long long _owner = 0;
    bool _restored = false;
    size_t _offset = 0;
    uint64_t _hash = 0;
    long long _revision = 0;
};

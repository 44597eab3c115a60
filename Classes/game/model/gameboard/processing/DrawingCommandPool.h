#pragma once

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <vector>

class DrawingCommand;

// Where a drawing parser makes its commands: in large blocks instead of one heap allocation each.
// Fast-forwarding a maximum drawing makes some 69,000 commands in one frame; one allocation per
// command cost 2 to 4 frames on memory the process had not touched yet.
//
// Each command is handed out as a boost::shared_ptr that shares the ownership of its block, so a
// command stays valid for as long as anyone holds it, after the parser has moved on or is gone. A
// block whose commands are all released is used again by the next playback; big fast-forwards get
// blocks of whole huge pages, which fresh memory fills with a few page faults instead of thousands.
class DrawingCommandPool {
public:
    DrawingCommandPool();
    ~DrawingCommandPool();
    DrawingCommandPool(const DrawingCommandPool&) = delete;
    DrawingCommandPool& operator=(const DrawingCommandPool&) = delete;

    // The next count commands are made at once (a fast-forward): the blocks made for them are sized
    // for all of them.
    void expect(size_t count) { m_expected = count; }
    boost::shared_ptr<DrawingCommand> make(uint32_t type);

    // Makes the pages of a range that is about to be filled present at once: memory fresh from the
    // system costs a page fault per page when touched one by one, several times more than this one
    // call. Used on the room a fast-forward reserves in its command list. The contents stay as they
    // are; a system that cannot do it leaves the range alone.
    static void prefault(const void* begin, const void* end);

    // Blocks held, counting those still kept alive only by commands handed out.
    size_t getBlockCount() const { return m_blocks.size(); }

private:
    class Block;

    void nextBlock();
    size_t wantedCapacity() const;

    std::vector<boost::shared_ptr<Block>> m_blocks;
    Block* m_current = nullptr;
    boost::shared_ptr<Block> m_currentOwner;
    size_t m_expected = 0;
};

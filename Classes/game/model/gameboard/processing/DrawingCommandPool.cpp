#include "game/model/gameboard/processing/DrawingCommandPool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "game/model/gameboard/processing/DrawingCommand.h"

namespace {

constexpr size_t kHugePageBytes = size_t{2} << 20;
// Ordinary playback makes a few commands a frame: a block lasts a while.
constexpr size_t kSmallBlockCommands = 512;
constexpr size_t kHugeBlockCommands = kHugePageBytes / sizeof(DrawingCommand);
// Expecting this many commands or more is worth a whole huge page.
constexpr size_t kHugeBlockThreshold = kHugeBlockCommands / 4;

uintptr_t roundUp(uintptr_t bytes, uintptr_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

struct Mapping {
    void* address = nullptr;
    size_t bytes = 0;
};

void* mapAnonymous(size_t bytes) {
    void* address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED) throw std::bad_alloc();
    return address;
}

// A huge page must start on a huge-page boundary: map one huge page more than needed and give
// back the ends that fall outside the aligned range.
Mapping mapHugePages(size_t bytes) {
    const size_t total = bytes + kHugePageBytes;
    auto* raw = static_cast<char*>(mapAnonymous(total));
    const auto start = reinterpret_cast<uintptr_t>(raw);
    auto* aligned = reinterpret_cast<char*>(roundUp(start, kHugePageBytes));
    const size_t head = static_cast<size_t>(aligned - raw);
    if (head > 0) munmap(raw, head);
    const size_t tail = total - head - bytes;
    if (tail > 0) munmap(aligned + bytes, tail);
#ifdef MADV_HUGEPAGE
    // Only a request: where huge pages are off, the block fills page by page like any other.
    madvise(aligned, bytes, MADV_HUGEPAGE);
#endif
    return {aligned, bytes};
}

Mapping mapCommands(size_t capacity) {
    const size_t bytes = capacity * sizeof(DrawingCommand);
    if (capacity >= kHugeBlockCommands) return mapHugePages(roundUp(bytes, kHugePageBytes));
    const size_t pageBytes = roundUp(bytes, static_cast<size_t>(sysconf(_SC_PAGESIZE)));
    return {mapAnonymous(pageBytes), pageBytes};
}

}  // namespace

class DrawingCommandPool::Block {
public:
    explicit Block(size_t capacity) : m_mapping(mapCommands(capacity)), m_capacity(capacity) {}
    ~Block() {
        clear();
        munmap(m_mapping.address, m_mapping.bytes);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    size_t capacity() const { return m_capacity; }
    bool full() const { return m_used == m_capacity; }

    DrawingCommand* make(uint32_t type) { return new (commands() + m_used++) DrawingCommand(type); }

    // Only once no command of the block is held any more.
    void clear() {
        for (size_t i = 0; i < m_used; ++i) commands()[i].~DrawingCommand();
        m_used = 0;
    }

private:
    DrawingCommand* commands() { return static_cast<DrawingCommand*>(m_mapping.address); }

    Mapping m_mapping;
    size_t m_capacity;
    size_t m_used = 0;
};

DrawingCommandPool::DrawingCommandPool() = default;

// Blocks whose commands are still held elsewhere live on until the last of them is released.
DrawingCommandPool::~DrawingCommandPool() = default;

boost::shared_ptr<DrawingCommand> DrawingCommandPool::make(uint32_t type) {
    if (!m_current || m_current->full()) nextBlock();
    DrawingCommand* command = m_current->make(type);
    if (m_expected > 0) --m_expected;
    return boost::shared_ptr<DrawingCommand>(m_currentOwner, command);
}

void DrawingCommandPool::prefault(const void* begin, const void* end) {
#ifdef MADV_POPULATE_WRITE
    // Only whole pages inside the range: the pages at its ends may belong to a neighbour's mapping.
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t first = roundUp(reinterpret_cast<uintptr_t>(begin), page);
    const uintptr_t last = reinterpret_cast<uintptr_t>(end) / page * page;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)end;
#endif
}

size_t DrawingCommandPool::wantedCapacity() const {
    if (m_expected >= kHugeBlockThreshold) return kHugeBlockCommands;
    return std::max(m_expected, kSmallBlockCommands);
}

void DrawingCommandPool::nextBlock() {
    m_currentOwner.reset();
    m_current = nullptr;
    const size_t wanted = wantedCapacity();
    for (const boost::shared_ptr<Block>& block : m_blocks) {
        // Held by this pool alone: every command made in it has been released.
        if (block.use_count() != 1 || block->capacity() < wanted) continue;
        block->clear();
        m_currentOwner = block;
        m_current = block.get();
        return;
    }
    m_blocks.push_back(boost::shared_ptr<Block>(new Block(wanted)));
    m_currentOwner = m_blocks.back();
    m_current = m_currentOwner.get();
}

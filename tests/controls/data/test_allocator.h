// The test program's allocator: counts live blocks and, while a quarantine is
// open, poisons freed blocks and keeps them, so code that reads freed memory
// meets the poison and code that writes it spoils the poison (checked on close).
#pragma once

namespace qvtest {

long LiveAllocations();

// Opens on construction; Intact() tells whether every block freed meanwhile
// still holds its poison; the blocks are released on destruction.
class FreedMemoryQuarantine {
public:
    FreedMemoryQuarantine();
    ~FreedMemoryQuarantine();
    FreedMemoryQuarantine(const FreedMemoryQuarantine&) = delete;
    FreedMemoryQuarantine& operator=(const FreedMemoryQuarantine&) = delete;
    bool Intact() const;
    int BlocksHeld() const;
};

}  // namespace qvtest

/*
 * Replaces the plain global new and delete, counting a block up in one and down in the other.
 * While a quarantine is open, delete poisons a block and stores its pointer instead of freeing it;
 * Intact() scans the stored blocks and the destructor frees them. The quarantine's state is
 * static, so only one may be open at a time.
 */
#include "tests/controls/data/test_allocator.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<long> liveAllocations{0};

constexpr unsigned char kPoison = 0xDD;
constexpr int kQuarantineSize = 8192;

// Single-threaded use: the tests that open it do not free from other threads.
bool quarantineOpen = false;
void* quarantined[kQuarantineSize];
int quarantinedCount = 0;

}  // namespace

void* operator new(std::size_t size) {
    // malloc(0) may return null, which would pass for exhaustion here.
    if (void* memory = std::malloc(size ? size : 1)) {
        ++liveAllocations;
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    if (!memory) return;
    --liveAllocations;
    // Once 8192 blocks are held, further ones are freed at once and go unchecked.
    if (quarantineOpen && quarantinedCount < kQuarantineSize) {
        std::memset(memory, kPoison, _msize(memory));
        quarantined[quarantinedCount++] = memory;
        return;
    }
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept { operator delete(memory); }

namespace qvtest {

long LiveAllocations() { return liveAllocations; }

FreedMemoryQuarantine::FreedMemoryQuarantine() {
    quarantinedCount = 0;
    quarantineOpen = true;
}

FreedMemoryQuarantine::~FreedMemoryQuarantine() {
    quarantineOpen = false;
    // Delete has already taken these off the count, so they go straight to std::free.
    for (int i = 0; i < quarantinedCount; ++i) std::free(quarantined[i]);
    quarantinedCount = 0;
}

bool FreedMemoryQuarantine::Intact() const {
    for (int i = 0; i < quarantinedCount; ++i) {
        const auto* bytes = static_cast<const unsigned char*>(quarantined[i]);
        const size_t size = _msize(quarantined[i]);
        for (size_t j = 0; j < size; ++j)
            if (bytes[j] != kPoison) return false;
    }
    return true;
}

int FreedMemoryQuarantine::BlocksHeld() const { return quarantinedCount; }

}  // namespace qvtest

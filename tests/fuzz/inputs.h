// The fuzz driver's inputs: damaged and aimed variants of a reader's samples, made
// from a number alone, so that a round and an index give the same bytes on every
// machine and every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// splitmix64: a fixed sequence of numbers for a fixed start.
class TRandom {
public:
    explicit TRandom(std::uint64_t start) : state_(start) {}
    std::uint64_t Next();
    size_t Below(size_t n) { return n ? static_cast<size_t>(Next() % n) : 0; }
    bool OneIn(size_t n) { return Below(n) == 0; }

private:
    std::uint64_t state_;
};

// A number the format declares (a count, offset or size, or any field of a
// record): `width` bytes at `at` (1, 2 or 4), or with width 0 a decimal number
// written in text over `length` characters. `end`, when not -1, is the value
// that reaches exactly to the end of the data, in the field's own units.
struct TField {
    size_t at = 0;
    size_t width = 4;
    size_t length = 0;
    bool bigEndian = false;
    std::int64_t end = -1;
    // Values the field is aimed at instead of the edges (a range row's edges), when any.
    std::vector<std::uint64_t> values = {};
};

// A format's own change (a shape repeated) makes an input of up to this many bytes: a few
// hundred thousand shapes of a picture's records, where other inputs are cut at a megabyte.
constexpr size_t kLargestReshaped = size_t{4} << 20;

struct TFormat {
    bool text = false;  // lines, numbers and markup mutated as text too
    // The fields of the bytes (damaged ones too: bounded walks), or nullptr.
    std::vector<TField> (*fields)(const std::string& bytes) = nullptr;
    // Restores what a checksum covers after a change, or nullptr.
    void (*mend)(std::string& bytes) = nullptr;
    // Changes the bytes in a way of the format's own (records retyped, runs grown), or nullptr.
    void (*reshape)(TRandom& r, std::string& bytes) = nullptr;
};

// Input `index` of the run `round` for a reader (`salt` tells readers apart):
// a sample of the corpus changed by one to three mutations (bits, bytes and words
// set to edge values, chunks deleted, copied or inserted, the data cut, two
// samples spliced; lines repeated into deep nesting or removed, numbers replaced)
// and aimed values (a declared field set one below, at and past its data, or
// to 0, -1, 2^15, 2^16, 2^31-1, -2^31 and the like).
std::string MakeInput(const TFormat& format, const std::vector<std::string>& samples, std::uint64_t salt,
                      std::uint64_t round, std::uint64_t index);

// Every decimal number of a text (a '-' before it included): the fields of text formats.
std::vector<TField> TextNumbers(const std::string& bytes);

template <class T>
T ReadAt(const std::string& bytes, size_t at, bool bigEndian = false) {
    std::uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T) && at + i < bytes.size(); ++i) {
        const size_t shift = bigEndian ? sizeof(T) - 1 - i : i;
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * shift);
    }
    return static_cast<T>(value);
}

void WriteAt(std::string& bytes, size_t at, size_t width, std::uint64_t value, bool bigEndian = false);

}  // namespace fuzz

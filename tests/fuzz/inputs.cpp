/*
 * Builds one damaged test input from a sample and three numbers. MakeInput seeds a generator from
 * salt, round and index, copies a sample, then takes one to three steps, each aiming at a field,
 * mutating text or bytes, or calling the format's reshape. The helpers change the same string in
 * place and draw from the same generator, so adding or reordering a draw changes what a given
 * round and index produce. The sample list must not be empty.
 */
#include "tests/fuzz/inputs.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace fuzz {

namespace {

// Larger inputs are cut: the readers' bounds are met long before.
constexpr size_t kMaxInput = 1 << 20;

// Values at the edges the platform computes with.
constexpr std::uint64_t kEdges[] = {0,      1,      2,      3,       0x7F,       0x80,       0xFF,       0x100,
                                    0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFF00000};
// Kept as text because some lie outside 64 bits or are fractions, which kEdges cannot hold.
const char* const kTextEdges[] = {"0",
                                  "-1",
                                  "1",
                                  "32767",
                                  "32768",
                                  "-32768",
                                  "65535",
                                  "65536",
                                  "2147483647",
                                  "2147483648",
                                  "-2147483648",
                                  "-2147483649",
                                  "4294967295",
                                  "4294967296",
                                  "9223372036854775807",
                                  "9223372036854775808",
                                  "-9223372036854775809",
                                  "1e308",
                                  "1e309",
                                  "1e-320",
                                  "0.5",
                                  "99999999999999999999999"};
// What text markup breaks on: quotes, brackets, escapes, line ends, bytes outside UTF-8.
const std::string_view kTextBreaks[] = {"'",    "\"",         "#",    "<",       ">",    "&",      "{",
                                        "}",    "(",          ")",    "[",       "]",    "=",      "+",
                                        "\r\n", "\n",         "\r",   {"\0", 1}, "\xFF", "\xC3",   "\xED\xA0\x80",
                                        "&#0;", "&#x110000;", "<!--", "]]>",     "#0",   "#65535", "'#1234567'",
                                        "\t",   " "};

// Multiplying only `a` keeps the arguments from being interchangeable. For a fixed `a`, different
// values of `b` always give different results, so two indexes of one round never share a seed.
std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
    TRandom r(a * 0x9E3779B97F4A7C15ull ^ b);
    return r.Next();
}

std::uint64_t EdgeFor(TRandom& r, const TField& f, std::uint64_t current) {
    // A field's own values replace the general edges entirely.
    if (!f.values.empty()) return f.values[r.Below(f.values.size())];
    switch (r.Below(4)) {
    case 0: return current + 1;
    case 1: return current - 1;
    case 2:
        // With end 10 this gives 9, 10 or 11. With end 0 the lowest wraps to all ones, and WriteAt
        // keeps just the field's width of it.
        if (f.end >= 0) return static_cast<std::uint64_t>(f.end) + r.Below(3) - 1;  // below, at, past the data
        return current * 2;
    default: return kEdges[r.Below(std::size(kEdges))];
    }
}

// Needs at least one field: Below(0) returns 0, which would index an empty vector. The caller
// checks this.
void Aim(TRandom& r, std::string& bytes, const std::vector<TField>& fields) {
    const TField& f = fields[r.Below(fields.size())];
    if (f.width == 0) {
        std::string value = kTextEdges[r.Below(std::size(kTextEdges))];
        if (r.OneIn(3)) {
            // One below and past the number written there.
            long long now = 0;
            try {
                // A number too long for 64 bits throws, leaving `now` at 0, so 1 or -1 is written
                // instead.
                now = std::stoll(bytes.substr(f.at, f.length));
            } catch (...) {
            }
            value = std::to_string(r.OneIn(2) ? now + 1 : now - 1);
        }
        // The new text may differ in length, which shifts every offset after it; the field list is
        // stale from here on.
        bytes.replace(f.at, f.length, value);
        return;
    }
    if (f.at + f.width > bytes.size()) return;
    std::uint64_t current = 0;
    for (size_t i = 0; i < f.width; ++i) {
        // For the bytes 12 34 (hex), big-endian shifts the first by 8 bits and reads 0x1234;
        // little-endian reads 0x3412.
        const size_t shift = f.bigEndian ? f.width - 1 - i : i;
        current |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[f.at + i])) << (8 * shift);
    }
    WriteAt(bytes, f.at, f.width, EdgeFor(r, f, current), f.bigEndian);
}

// Where a line begins and ends, for line `n` (0-based, wrapped around the lines there are).
std::pair<size_t, size_t> LineOf(const std::string& bytes, size_t pick) {
    // Starting with 0 means there is always a line, so the modulo below is valid and empty input
    // yields {0, 0}.
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A final newline opens no further line: "a\nb\n" has starts 0 and 2, and pick 5 selects
        // the second, {2, 4}, its newline included.
        if (bytes[i] == '\n' && i + 1 < bytes.size()) starts.push_back(i + 1);
    }
    const size_t n = pick % starts.size();
    const size_t end = n + 1 < starts.size() ? starts[n + 1] : bytes.size();
    return {starts[n], end};
}

void MutateText(TRandom& r, std::string& bytes, const std::vector<std::string>& samples) {
    const auto [start, end] = LineOf(bytes, r.Below(1 << 20));
    const std::string line = bytes.substr(start, end - start);
    switch (r.Below(5)) {
    case 0: bytes.erase(start, end - start); break;
    case 1: {
        // Repeated lines: deep nesting where the line opens a level.
        static const size_t counts[] = {2, 10, 200, 1000, 5000};
        std::string copies;
        // No more than the input may hold: a whole text may be one line.
        const size_t most = kMaxInput / std::max<size_t>(line.size(), 1);
        // For a line of 300,000 bytes `most` is 3, so even a drawn 5000 inserts three copies.
        for (size_t i = std::min(counts[r.Below(std::size(counts))], most); i > 0; --i) copies += line;
        bytes.insert(start, copies);
        break;
    }
    case 2: {
        // The + 1 admits the position just after the line, and keeps the range valid when the line
        // is empty.
        bytes.insert(start + r.Below(end - start + 1), kTextBreaks[r.Below(std::size(kTextBreaks))]);
        break;
    }
    case 3: {
        // A line of another sample, where the grammar does not expect it.
        const std::string& other = samples[r.Below(samples.size())];
        const auto [from, to] = LineOf(other, r.Below(1 << 20));
        bytes.insert(start, other.substr(from, to - from));
        break;
    }
    default: {
        // A long run of one character inside the line.
        bytes.insert(start + r.Below(end - start + 1), std::string(1 + r.Below(70000), line.empty() ? 'x' : line[0]));
        break;
    }
    }
}

void MutateBytes(TRandom& r, std::string& bytes, const std::vector<std::string>& samples) {
    if (bytes.empty()) {
        // There is no offset to draw in empty data, so it restarts from at most 63 bytes of a
        // sample.
        bytes = samples[r.Below(samples.size())].substr(0, r.Below(64));
        return;
    }
    const size_t at = r.Below(bytes.size());
    // At least one byte and never past the end: usually up to 16, one time in four up to about a
    // quarter of the data.
    const size_t span = std::min(bytes.size() - at, 1 + r.Below(r.OneIn(4) ? bytes.size() / 4 + 1 : 16));
    switch (r.Below(9)) {
    case 0: bytes[at] = static_cast<char>(bytes[at] ^ (1 << r.Below(8))); break;
    // The cast keeps the low byte, so 0x100 writes 0 and 0x7FFF writes 0xFF.
    case 1: bytes[at] = static_cast<char>(kEdges[r.Below(9)]); break;
    case 2: {
        const size_t width = r.OneIn(2) ? 2 : 4;
        if (at + width <= bytes.size()) WriteAt(bytes, at, width, kEdges[r.Below(std::size(kEdges))], r.OneIn(3));
        break;
    }
    case 3: bytes.erase(at, span); break;
    case 4: bytes.insert(at, bytes.substr(at, span)); break;
    case 5: {
        const size_t from = r.Below(bytes.size());
        const std::string chunk = bytes.substr(from, std::min(span, bytes.size() - from));
        // The chunk is no longer than `span`, which fits after `at`, so this overwrites without
        // changing the length.
        bytes.replace(at, chunk.size(), chunk);
        break;
    }
    case 6: {
        std::string random(span, '\0');
        for (char& c : random) c = static_cast<char>(r.Next());
        bytes.insert(at, random);
        break;
    }
    // `at` may be 0, leaving nothing; a following byte mutation then refills from a sample.
    case 7: bytes.resize(at); break;
    default: {
        const std::string& other = samples[r.Below(samples.size())];
        bytes = bytes.substr(0, at) + other.substr(std::min(other.size(), r.Below(other.size() + 1)));
        break;
    }
    }
}

}  // namespace

std::uint64_t TRandom::Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void WriteAt(std::string& bytes, size_t at, size_t width, std::uint64_t value, bool bigEndian) {
    // Bytes beyond the end are dropped; the string never grows.
    for (size_t i = 0; i < width && at + i < bytes.size(); ++i) {
        const size_t shift = bigEndian ? width - 1 - i : i;
        bytes[at + i] = static_cast<char>(value >> (8 * shift));
    }
}

std::vector<TField> TextNumbers(const std::string& bytes) {
    std::vector<TField> numbers;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(bytes[i]))) continue;
        // "5-3" gives the fields "5" and "-3", and "3.5" gives two separate numbers.
        size_t start = i > 0 && bytes[i - 1] == '-' ? i - 1 : i;
        while (i < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[i]))) ++i;
        // Width 0 marks the field as text for Aim.
        numbers.push_back({start, 0, i - start, false, -1});
    }
    return numbers;
}

std::string MakeInput(const TFormat& format, const std::vector<std::string>& samples, std::uint64_t salt,
                      std::uint64_t round, std::uint64_t index) {
    TRandom r(Mix(Mix(salt, round), index));
    std::string bytes = samples[r.Below(samples.size())];
    size_t largest = kMaxInput;
    for (size_t steps = 1 + r.Below(3); steps > 0; --steps) {
        // Collected anew at each step, because the previous one may have moved or removed fields.
        std::vector<TField> fields;
        if (format.fields) fields = format.fields(bytes);
        if (format.text) {
            const std::vector<TField> numbers = TextNumbers(bytes);
            fields.insert(fields.end(), numbers.begin(), numbers.end());
        }
        // The third way exists just for text or reshaping formats; where a format has both,
        // reshape takes it.
        const size_t way = r.Below(format.text || format.reshape ? 3 : 2);
        if (way == 0 && !fields.empty()) {
            Aim(r, bytes, fields);
        } else if (way == 2 && format.reshape) {
            format.reshape(r, bytes);
            // Stays raised for the remaining steps, so a later mutation does not cut the reshaped
            // input back to kMaxInput.
            largest = kLargestReshaped;
        } else if (way == 2) {
            MutateText(r, bytes, samples);
        } else {
            MutateBytes(r, bytes, samples);
        }
        // Cut before the checksums are mended, so that they cover the final bytes.
        if (bytes.size() > largest) bytes.resize(largest);
    }
    // Mostly with their checksums right, so that the reader looks past them.
    if (format.mend && !r.OneIn(5)) format.mend(bytes);
    return bytes;
}

}  // namespace fuzz

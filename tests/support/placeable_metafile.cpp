/*
 * Assembles the metafile as two strings, the placeable header and the body, and joins them at the
 * end. Sizes are patched into the body once the records are in, and the checksum is computed after
 * the other header fields are set.
 */
#include "tests/support/placeable_metafile.h"

#include <algorithm>
#include <cstring>

namespace qvtest {

namespace {

// Overwrites in place and never grows the string, which must already reach at + sizeof value.
template <class T>
void Put(std::string& bytes, size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

}  // namespace

std::string PlaceableMetafileOf(const std::vector<std::string>& records, WORD objects, SHORT side, WORD inch) {
    std::string body(18, '\0');
    Put<WORD>(body, 0, 1);
    Put<WORD>(body, 2, 9);
    Put<WORD>(body, 4, 0x0300);
    Put<WORD>(body, 10, objects);
    size_t largest = 3;
    for (const std::string& record : records) {
        body += record;
        // Sizes count 2-byte words, so a 10-byte record counts as 5. The start value 3 is the end
        // record's own size.
        largest = std::max(largest, record.size() / 2);
    }
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    body += std::string("\x03\0\0\0\0\0", 6);
    Put<DWORD>(body, 6, static_cast<DWORD>(body.size() / 2));
    Put<DWORD>(body, 12, static_cast<DWORD>(largest));
    std::string header(22, '\0');
    Put<DWORD>(header, 0, 0x9AC6CDD7);
    Put<SHORT>(header, 10, side);
    Put<SHORT>(header, 12, side);
    Put<WORD>(header, 14, inch);
    WORD sum = 0;
    for (size_t at = 0; at < 20; at += 2) {
        WORD word;
        std::memcpy(&word, header.data() + at, sizeof word);
        sum ^= word;
    }
    Put<WORD>(header, 20, sum);
    return header + body;
}

}  // namespace qvtest

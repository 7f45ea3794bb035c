// A channel's record in the radio image, read and written whole by the tests
// of the channel table and the channel editor.
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "app/app_state.h"

using TRecord = std::array<Byte, kChannelRecordSize>;

// The record of channel n as the image holds it.
inline TRecord RecordOf(int channel) {
    TRecord record;
    std::copy_n(&AppState->Image[ChannelOffset(channel)], kChannelRecordSize, record.begin());
    return record;
}

inline void SetRecord(int channel, const TRecord& record) {
    std::copy(record.begin(), record.end(), &AppState->Image[ChannelOffset(channel)]);
}

// A record that starts with `start`, 0xFF after it.
inline TRecord Filled(std::initializer_list<Byte> start) {
    TRecord record;
    record.fill(0xFF);
    std::copy(start.begin(), start.end(), record.begin());
    return record;
}

// A UHF channel in use: 455.01250 both ways, decode 67.0, encode D023N, low
// power, wide, every Yes/No switch on.
inline const TRecord kUhfChannel =
    Filled({0x50, 0x12, 0x50, 0x45, 0x50, 0x12, 0x50, 0x45, 0x70, 0x06, 0x23, 0x80, 0x82});

// The radio bytes of a saved image file that differ from `expected`, one line
// each ("" when none); the file's header holds the time of the save.
inline std::string ImageDifferences(const TRadioImage& expected, const std::string& saved) {
    std::string differences;
    char line[48];
    for (int offset = kRadioOffset; offset < kImageSize && offset < static_cast<int>(saved.size()); ++offset) {
        if (expected[offset] == Byte(saved[offset])) continue;
        snprintf(line, sizeof line, "\n  offset %d: %02x expected, %02x saved", offset, expected[offset],
                 Byte(saved[offset]));
        differences += line;
    }
    return differences;
}

/*
 * Copies between a stream and script text through a byte buffer, sized only after the requested
 * count has been clamped.
 */
#include "script/core/script_streams.h"

#include <algorithm>
#include <vector>

String ScriptStreamRead(TStream* stream, Integer count) {
    // A position past the end would give a negative rest, and clamp needs its upper bound not
    // below 0: size 10 at position 12 gives 0.
    const Int64 left = std::max<Int64>(0, stream->Size() - stream->Position());
    const Int64 wanted = std::clamp<Int64>(count, 0, left);
    std::vector<Byte> bytes(static_cast<size_t>(wanted));
    const Integer read = wanted > 0 ? stream->Read(bytes.data(), static_cast<Integer>(wanted)) : 0;
    return String(bytes.begin(), bytes.begin() + std::max(read, 0));
}

Integer ScriptStreamWrite(TStream* stream, const String& buffer, Integer count) {
    const Int64 wanted = std::clamp<Int64>(count, 0, static_cast<Int64>(buffer.size()));
    std::vector<Byte> bytes(static_cast<size_t>(wanted));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<Byte>(buffer[i]);
    return wanted > 0 ? stream->Write(bytes.data(), static_cast<Integer>(wanted)) : 0;
}

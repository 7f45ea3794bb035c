/*
 * Supplies what the fuzz judges share: the table of readers, the sample bytes they start from, and
 * the verdicts for a refusal or a failed round trip. FilesOf reads samples from disk and SamplesOf
 * puts the generated ones after them. A judge such as JudgeRoundTrip ends in RefusalOf, Failed or
 * SavedDifferently when a load is refused or the saved bytes part. Step reports progress through
 * the global stepNoted and does nothing until that is set.
 */
#include "tests/fuzz/readers.h"

#include <algorithm>
#include <cwctype>

#include "framework/rtl/win32.h"
#include "framework/rtl/handles.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/strings.h"

namespace fuzz {

TVerdict Failed(const std::string& what) { return {TVerdict::kFailed, what}; }

void (*stepNoted)(const std::string& what) = nullptr;

void Step(const std::string& what) {
    if (stepNoted) stepNoted(what);
}

TVerdict SavedDifferently(const std::string& first, const std::string& again) {
    size_t at = 0;
    while (at < first.size() && at < again.size() && first[at] == again[at]) ++at;
    const auto shown = [at](const std::string& bytes) {
        std::string text;
        // Starts 20 bytes before the difference, or at 0 when there are fewer, since at - 20 would
        // wrap as a size_t. A difference at 100 shows bytes 80 to 139.
        for (size_t i = at > 20 ? at - 20 : 0; i < std::min(bytes.size(), at + 40); ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            text += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "\\x" + std::to_string(c);
        }
        return text;
    };
    return Failed("what was saved saves differently once loaded again, at byte " + std::to_string(at) + ": '" +
                  shown(first) + "', then '" + shown(again) + "'");
}

TVerdict RefusalOf(const Exception& error, bool placeNamed) {
    const String& message = error.Message();
    if (!placeNamed) return {TVerdict::kRefused, ToUtf8(message)};
    static const wchar_t* const kPlaces[] = {L"byte", L"line", L"record", L"image", L"position", L"offset"};
    const String lower = LowerCase(message);
    for (const wchar_t* place : kPlaces) {
        for (size_t at = lower.find(place); at != String::npos; at = lower.find(place, at + 1)) {
            // The word, then a number within a few characters.
            const size_t digit = lower.find_first_of(L"0123456789", at);
            if (digit != String::npos && digit - at < wcslen(place) + 4) return {TVerdict::kRefused, ToUtf8(message)};
        }
    }
    return Failed("refused without naming the place: " + ToUtf8(message));
}

std::vector<std::string> FilesOf(const String& sources, const String& pattern) {
    const String folder = IncludeTrailingPathDelimiter(sources) + ExtractFilePath(pattern);
    std::vector<String> names;
    WIN32_FIND_DATAW found;
    TFindHandle find(FindFirstFileW((folder + ExtractFileName(pattern)).c_str(), &found));
    if (find) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
        } while (FindNextFileW(find.Get(), &found));
    }
    // The search promises no order, and the first sample becomes the judge's `kept`, so the names
    // are sorted to keep that choice stable.
    std::sort(names.begin(), names.end());
    std::vector<std::string> files;
    for (const String& name : names) {
        TFileStream file(folder + name, fmOpenRead);
        std::string bytes(static_cast<size_t>(file.Size()), '\0');
        // An empty file skips the read but still yields an empty sample.
        if (!bytes.empty()) file.ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
        files.push_back(std::move(bytes));
    }
    return files;
}

std::vector<std::string> SamplesOf(const TReader& reader, const String& sources) {
    std::vector<std::string> samples;
    if (reader.pattern) samples = FilesOf(sources, reader.pattern);
    if (reader.samples) {
        for (std::string& sample : reader.samples(sources)) samples.push_back(std::move(sample));
    }
    return samples;
}

const std::vector<TReader>& Readers() {
    static const std::vector<TReader> readers = [] {
        std::vector<TReader> all;
        AddPictureReaders(all);
        AddDocumentReaders(all);
        return all;
    }();
    return readers;
}

}  // namespace fuzz

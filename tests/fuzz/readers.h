// The readers of outside data the fuzz driver feeds: their seeds, the format
// the inputs are made in, and the judge of each input.
#pragma once

#include <string>
#include <vector>

#include "framework/rtl/system.h"
#include "tests/fuzz/inputs.h"

namespace fuzz {

struct TVerdict {
    enum TKind { kRead, kRefused, kFailed };
    TKind kind = kRead;
    std::string detail;  // the refusal's message, or what went wrong
};

// What a judge may find: a refusal by the reader's own error naming its place
// (with `placeNamed`; the bitmap and JPEG readers name none), the data kept as
// it was; or the input read, drawn within bounds where it is a picture, and
// saved as read: what was saved loads again and saves to the same bytes.
// An error of another kind, or a fault, hang or memory beyond the limit in the
// judge, is a failure.
struct TReader {
    const char* name;       // on the command line and in the findings' names
    const char* extension;  // of the findings' files
    TFormat format;
    // The seeds: the files of the checkout matching `pattern` ("folder/*.ext"),
    // and those `seeds` gives (more files, or made by the framework's writers).
    const wchar_t* pattern;
    std::vector<std::string> (*seeds)(const String& sources);
    // `kept`: the first seed, which the reader holds before the input where a
    // refusal must leave what it holds unchanged.
    TVerdict (*judge)(const std::string& input, const std::string& kept);
};

const std::vector<TReader>& Readers();
std::vector<std::string> SeedsOf(const TReader& reader, const String& sources);

// Judges' shared steps.
TVerdict Failed(const std::string& what);
// A refusal: its message must name a place (a word such as byte, line, record
// or image, then a number) where `placeNamed`.
TVerdict RefusalOf(const Exception& error, bool placeNamed);
// The bytes of each file of the checkout matching `pattern` ("folder/*.ext"), by name.
std::vector<std::string> FilesOf(const String& sources, const String& pattern);

// The readers' tables, by area.
void AddPictureReaders(std::vector<TReader>& readers);
void AddDocumentReaders(std::vector<TReader>& readers);

}  // namespace fuzz

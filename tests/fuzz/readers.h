// The readers of outside data the fuzz driver feeds: their samples, the format
// the inputs are made in, and the judge of each input.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/rtl/streams.h"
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
    // The samples: the files of the checkout matching `pattern` ("folder/*.ext"),
    // and those `samples` gives (more files, or made by the framework's writers).
    const wchar_t* pattern;
    std::vector<std::string> (*samples)(const String& sources);
    // `kept`: the first sample, which the reader holds before the input where a
    // refusal must leave what it holds unchanged.
    TVerdict (*judge)(const std::string& input, const std::string& kept);
};

const std::vector<TReader>& Readers();
std::vector<std::string> SamplesOf(const TReader& reader, const String& sources);

// Judges' shared steps.
TVerdict Failed(const std::string& what);
// Notes the step a judge takes ("drawn at 1000 x 750"), so that a child that ends
// during it is reported with it; empty when between steps.
void Step(const std::string& what);
extern void (*stepNoted)(const std::string& what);
// What was saved saves to other bytes once loaded again: where they part, shown.
TVerdict SavedDifferently(const std::string& first, const std::string& again);
// A refusal: its message must name a place (a word such as byte, line, record
// or image, then a number) where `placeNamed`.
TVerdict RefusalOf(const Exception& error, bool placeNamed);
// The bytes of each file of the checkout matching `pattern` ("folder/*.ext"), by name.
std::vector<std::string> FilesOf(const String& sources, const String& pattern);

// An object read from bytes and written to bytes through its streams.
template <class T>
void LoadBytes(T& object, const std::string& bytes) {
    TStringStream stream(bytes);
    object.LoadFromStream(&stream);
}
template <class T>
std::string SavedBytes(T& object) {
    TStringStream stream;
    object.SaveToStream(&stream);
    return stream.DataString();
}

// A reader's object and how it is read and written, for the judge's round trip.
template <class T>
struct TRoundTrip {
    std::function<std::unique_ptr<T>()> make;
    std::function<void(T&, const std::string&)> load;
    std::function<std::string(T&)> save;
    std::function<bool(const Exception&)> refusal;  // the reader's own error
    bool placeNamed = true;
    bool keeps = true;                              // the input is read over the kept data, which a refusal leaves
    std::function<std::string(T&)> use;             // draws what was read: what went wrong, or empty
    std::function<bool(const Exception&)> unsaved;  // a save the writer refuses, as documented
};

// Refused, the kept data unchanged; or read, used, and saved as read.
template <class T>
TVerdict JudgeRoundTrip(const TRoundTrip<T>& r, const std::string& input, const std::string& kept) {
    std::unique_ptr<T> held = r.make();
    std::string before;
    if (r.keeps) {
        r.load(*held, kept);
        before = r.save(*held);
    }
    try {
        r.load(*held, input);
    } catch (const Exception& e) {
        if (!r.refusal(e)) throw;
        if (r.keeps && r.save(*held) != before) return Failed("the refusal changed the data: " + ToUtf8(e.Message()));
        return RefusalOf(e, r.placeNamed);
    }
    if (r.use) {
        if (std::string fault = r.use(*held); !fault.empty()) return Failed(fault);
    }
    std::string saved;
    try {
        saved = r.save(*held);
    } catch (const Exception& e) {
        if (!r.unsaved || !r.unsaved(e)) throw;
        return {TVerdict::kRead, "read, not saved: " + ToUtf8(e.Message())};
    }
    std::unique_ptr<T> again = r.make();
    try {
        r.load(*again, saved);
    } catch (const Exception& e) {
        return Failed("what was saved does not load: " + ToUtf8(e.Message()));
    }
    if (const std::string next = r.save(*again); next != saved) return SavedDifferently(saved, next);
    return {};
}

template <class E>
bool Is(const Exception& e) {
    return dynamic_cast<const E*>(&e) != nullptr;
}

// The readers' tables, by area.
void AddPictureReaders(std::vector<TReader>& readers);
void AddDocumentReaders(std::vector<TReader>& readers);

}  // namespace fuzz

// TWideStrings: lines of UTF-16 text, each with an object value (pointer-sized,
// never freed by the list), for memo texts and laid-out lines. Files and
// streams are read as UTF-16LE after the byte-order mark FF FE, else as ANSI
// text; forms keep the lines as the list property "UTF8" (each line UTF-8).
#pragma once

#include <vector>

#include "framework/rtl/persistent.h"

class TStream;
class TStrings;

struct TWString {
    String Str;
    TObject* Object = nullptr;
};

class TWideStrings : public TPersistent {
    QV_CLASS(TWideStrings, TPersistent)
public:
    TWideStrings() = default;
    ~TWideStrings() override;

    Integer Count() const { return static_cast<Integer>(lines_.size()); }
    // Empty outside the list.
    String Strings(Integer Index) const;
    // Replaces a line, or appends at Index = Count; any other Index raises
    // "Wide String Out of Bounds" and changes nothing.
    void SetStrings(Integer Index, const String& Value);
    // nil outside the list; setting outside it is ignored.
    TObject* Objects(Integer Index) const;
    void SetObjects(Integer Index, TObject* Value);
    Integer Add(const String& Value);
    Integer AddObject(const String& Value, TObject* Object);
    // The list's index error outside the list.
    void Delete(Integer Index);
    // Exact comparison; -1 when no line equals Value.
    Integer IndexOf(const String& Value) const;
    void Clear();
    void AddStrings(const TWideStrings* Strings);

    // Every line followed by CR LF. Setting breaks lines at CR, LF and U+2028,
    // each break taking one CR, then one LF, then one U+2028 that follow.
    String Text() const;
    void SetText(const String& Value);

    // From TWideStrings or TStrings (lines and objects).
    void Assign(TPersistent* Source) override;

    // Reads the whole file (regular files only); a failed read leaves the list
    // as it was and raises naming the file.
    void LoadFromFile(const String& FileName);
    void SaveToFile(const String& FileName) const;
    // From the position to the end: UTF-16LE after FF FE, else ANSI text. Text
    // cut short (an odd number of UTF-16 bytes, fewer bytes than the stream
    // claims) raises EReadError with the position, the list unchanged.
    void LoadFromStream(TStream* Stream);
    // Text as UTF-16LE, no byte-order mark.
    void SaveToStream(TStream* Stream) const;

protected:
    void AssignTo(TPersistent* Dest) override;
    // "UTF8" (written when there are lines) and "Strings" (read only).
    void DefineProperties(TFiler* Filer) override;

private:
    void LoadFrom(TStream* Stream, const String& Source);
    std::vector<TWString> lines_;
};

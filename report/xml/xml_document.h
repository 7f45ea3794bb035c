// The report XML dialect: elements with attributes and nested elements, no
// character data. Elements hold their attribute text raw (escaped values, bytes
// as in the file) and parse it on demand. A document can swap elements out to a
// temporary file and can leave marked elements in the stream it was read from
// until they are used.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "framework/rtl/codepage.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/system.h"

class TStream;
class TFileStream;
class Variant;

// Damaged report XML. The message starts with "Invalid file format" and names
// the source and the line and column where reading stopped.
class ErpXMLError : public EReadError {
public:
    using EReadError::EReadError;
};

class TrpXMLItem {
public:
    TrpXMLItem() = default;
    TrpXMLItem(const TrpXMLItem&) = delete;
    TrpXMLItem& operator=(const TrpXMLItem&) = delete;
    // Frees the children and leaves the parent's list.
    ~TrpXMLItem();

    // Frees every child; an Unloadable element becomes not Loaded.
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    TrpXMLItem* Items(int Index) const;  // raises EListError out of range
    TrpXMLItem* Add();
    // Adopts Item as the last child (at Index): it leaves its former parent.
    void AddItem(TrpXMLItem* Item);
    void InsertItem(int Index, TrpXMLItem* Item);
    // Index of the first child named Name (case ignored), -1 when none.
    int Find(const AnsiString& Name) const;
    // That child, or a new last child of that name.
    TrpXMLItem* FindItem(const AnsiString& Name);
    int IndexOf(const TrpXMLItem* Item) const;

    // The unescaped value of attribute Name (case ignored); empty when none.
    AnsiString Attribute(const AnsiString& Name) const;
    // Sets attribute Name to Value (escaped here); an existing one keeps its place.
    void SetAttribute(const AnsiString& Name, const AnsiString& Value);

    AnsiString Name;
    AnsiString Text;  // attribute text, without the leading blank
    TrpXMLItem* Parent = nullptr;
    bool Loaded = true;
    bool Unloadable = false;
    // Where the start tag begins in the stream the element was read from, and
    // in which stream: the temporary file (swapped out) or the backing stream.
    Int64 Offset = 0;
    Integer Line = 1;
    bool InTempFile = false;

private:
    void Detach();
    std::vector<TrpXMLItem*> items_;
};

class TrpXMLDocument {
public:
    TrpXMLDocument();
    TrpXMLDocument(const TrpXMLDocument&) = delete;
    TrpXMLDocument& operator=(const TrpXMLDocument&) = delete;
    ~TrpXMLDocument();  // deletes the temporary file

    TrpXMLItem* Root() const { return root_.get(); }
    bool AutoIndent = false;
    // Where swapped-out elements go; empty for the system's temporary folder.
    String TempDir;
    // The name errors give the source by; LoadFromStream takes a file stream's name.
    String SourceName;

    // Clears the root, forgets the backing stream and deletes the temporary file.
    void Clear();
    // Reads a whole document into a fresh tree and takes it only when all of it
    // was read: damaged input raises ErpXMLError and leaves the document as it
    // was. With AllowPartialLoading, elements marked ld="0" keep their children
    // in the stream, which the caller keeps open for as long as the document.
    void LoadFromStream(TStream* Stream, bool AllowPartialLoading = false);
    void SaveToStream(TStream* Stream);

    // Reads the children of an element that a partial load or a swap left out.
    void LoadItem(TrpXMLItem* Item);
    // Moves the children of a Loaded, Unloadable element to the temporary file.
    void UnloadItem(TrpXMLItem* Item);
    // The name errors gave the source of the last load by.
    const String& LoadedFrom() const { return backingName_; }
    // The temporary file while one exists (empty otherwise).
    String TempFileName() const;

private:
    void CreateTempFile();
    void DeleteTempFile();
    TStream* SourceOf(const TrpXMLItem* Item) const;

    std::unique_ptr<TrpXMLItem> root_;
    TStream* backing_ = nullptr;  // not owned
    String backingName_;
    std::unique_ptr<TFileStream> temp_;
    String tempName_;
};

// Each of NUL, LF, CR, '"', '&', '<' and '>' as "&#" decimal code ";".
AnsiString XMLEscape(std::string_view Text);
// The same, appended to Out.
void XMLEscapeTo(AnsiString& Out, std::string_view Text);
// "&#N;" (one byte) and "&quot;"; every other '&' stays. A reference to a code
// that is not a decimal number of one byte raises ErpXMLError.
AnsiString XMLUnescape(std::string_view Text);
// Raises what XMLUnescape would, without making the text.
void XMLCheckEscapes(std::string_view Text);

// The report files' 8-bit code page: texts other than memo texts are kept in it.
constexpr unsigned kReportCodePage = CodePageChinese;

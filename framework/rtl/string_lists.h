// Lists of text lines, each with an optional object: the abstract TStrings and
// the stored, optionally sorted TStringList.
#pragma once

#include <functional>
#include <vector>

#include "framework/rtl/system.h"
#include "framework/rtl/text_file_encoding.h"

class TObject;  // until the object model lands
using TNotifyEvent = std::function<void(TObject* Sender)>;

class TStream;

// What Add does on a sorted list with a string already present.
enum TDuplicates { dupIgnore, dupAccept, dupError };

// Index errors raise EStringListError "List index out of bounds (n)".
class TStrings {
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;
    virtual ~TStrings() = default;

    // ---- lines and objects ----
    virtual Integer Add(const String& s);
    virtual Integer AddObject(const String& s, TObject* object);
    virtual void Insert(Integer index, const String& s) = 0;
    virtual void InsertObject(Integer index, const String& s, TObject* object);
    virtual void Delete(Integer index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(Integer index1, Integer index2);
    virtual void Move(Integer curIndex, Integer newIndex);
    void Append(const String& s) { Add(s); }
    void AddStrings(const TStrings* strings);
    // Replaces the lines and objects with those of the source (one change notification).
    void Assign(const TStrings* source);
    // Same lines, compared exactly; objects are not compared.
    bool Equals(const TStrings* strings) const;

    Integer Count() const { return GetCount(); }
    String Strings(Integer index) const { return Get(index); }
    void SetStrings(Integer index, const String& s) { Put(index, s); }
    String operator[](Integer index) const { return Get(index); }
    TObject* Objects(Integer index) const { return GetObject(index); }
    void SetObjects(Integer index, TObject* object) { PutObject(index, object); }

    // ---- search (comparisons by CompareStrings) ----
    virtual Integer IndexOf(const String& s) const;
    Integer IndexOfName(const String& name) const;
    Integer IndexOfObject(TObject* object) const;

    // ---- name=value lines ----
    // The part before the first separator; empty when the line has none.
    String Names(Integer index) const;
    // The part after the first separator of the first line with that name; empty when none.
    String Values(const String& name) const;
    // Sets the value of the first line with that name, or adds a line; an empty
    // value deletes the line.
    void SetValues(const String& name, const String& value);
    String ValueFromIndex(Integer index) const;
    void SetValueFromIndex(Integer index, const String& value);
    WideChar NameValueSeparator() const { return nameValueSeparator_; }
    void SetNameValueSeparator(WideChar separator) { nameValueSeparator_ = separator; }

    // ---- the lines as one text ----
    // Each line followed by CR LF. Setting splits at CR LF, LF or CR.
    String Text() const { return GetTextStr(); }
    void SetText(const String& text) { SetTextStr(text); }
    // Lines joined by Delimiter; a line that is empty or holds a blank, a control
    // character, the delimiter or the quote is quoted with QuoteChar (inner quotes
    // doubled). Setting splits at delimiters and, outside quotes, at blanks.
    String DelimitedText() const;
    void SetDelimitedText(const String& text);
    // DelimitedText with "," and '"'.
    String CommaText() const;
    void SetCommaText(const String& text);
    WideChar Delimiter() const { return delimiter_; }
    void SetDelimiter(WideChar delimiter) { delimiter_ = delimiter; }
    WideChar QuoteChar() const { return quoteChar_; }
    void SetQuoteChar(WideChar quote) { quoteChar_ = quote; }

    // ---- files ----
    // Reads from the stream's position to its end, replacing the lines, and
    // remembers the encoding found.
    virtual void LoadFromStream(TStream* stream);
    void LoadFromFile(const String& fileName);
    // Writes in FileEncoding, or as UTF-8 with a byte-order mark when code page
    // 936 cannot hold every character. A list never loaded writes code page 936.
    virtual void SaveToStream(TStream* stream) const;
    void SaveToFile(const String& fileName) const;
    TTextFileEncoding FileEncoding() const { return fileEncoding_; }
    void SetFileEncoding(TTextFileEncoding encoding) { fileEncoding_ = encoding; }

    // ---- change notification ----
    // Nested calls count; SetUpdateState runs on the first BeginUpdate and the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();

protected:
    virtual String Get(Integer index) const = 0;
    virtual Integer GetCount() const = 0;
    virtual TObject* GetObject(Integer index) const;
    virtual void Put(Integer index, const String& s);
    virtual void PutObject(Integer index, TObject* object);
    virtual String GetTextStr() const;
    virtual void SetTextStr(const String& text);
    virtual void SetUpdateState(bool updating);
    // Negative, zero or positive; here by the locale without regard to case.
    virtual Integer CompareStrings(const String& s1, const String& s2) const;

    Integer UpdateCount() const { return updateCount_; }
    [[noreturn]] static void Error(const wchar_t* message, Integer data);

private:
    String JoinDelimited(WideChar delimiter, WideChar quote) const;
    void SplitDelimited(const String& text, WideChar delimiter, WideChar quote);

    Integer updateCount_ = 0;
    WideChar nameValueSeparator_ = L'=';
    WideChar delimiter_ = L',';
    WideChar quoteChar_ = L'"';
    TTextFileEncoding fileEncoding_ = teCodePage936;
};

class TStringList;
// Orders the lines at two indexes of the list: negative, zero or positive.
using TStringListSortCompare = std::function<int(TStringList* list, Integer index1, Integer index2)>;

// Lines and objects stored in the list. While Sorted, lines are kept in
// CompareStrings order, Add places them and Duplicates decides about equal
// ones; Insert, Exchange, Move and setting a line raise EStringListError.
// OnChanging and OnChange fire around each change, or once around a
// BeginUpdate/EndUpdate bracket.
class TStringList : public TStrings {
public:
    TStringList() = default;
    ~TStringList() override;

    Integer Add(const String& s) override;
    Integer AddObject(const String& s, TObject* object) override;
    void Insert(Integer index, const String& s) override;
    void InsertObject(Integer index, const String& s, TObject* object) override;
    void Delete(Integer index) override;
    void Clear() override;
    void Exchange(Integer index1, Integer index2) override;
    void Move(Integer curIndex, Integer newIndex) override;
    Integer IndexOf(const String& s) const override;

    // Binary search of a sorted list: whether the line is present, and in
    // `index` its first position or where it would be inserted.
    bool Find(const String& s, Integer& index) const;
    // Sorts an unsorted list (stable); a sorted list is already in order.
    virtual void Sort();
    // Stable sort by the given order; not allowed while Sorted.
    virtual void CustomSort(const TStringListSortCompare& compare);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool caseSensitive);

    TNotifyEvent OnChange;    // after a change, or at the end of an update bracket
    TNotifyEvent OnChanging;  // before a change, or at the start of an update bracket

protected:
    String Get(Integer index) const override;
    Integer GetCount() const override;
    TObject* GetObject(Integer index) const override;
    void Put(Integer index, const String& s) override;
    void PutObject(Integer index, TObject* object) override;
    void SetUpdateState(bool updating) override;
    // By the locale, with or without regard to case as CaseSensitive says.
    Integer CompareStrings(const String& s1, const String& s2) const override;

    virtual void Changing();
    virtual void Changed();

private:
    struct Item {
        String text;
        TObject* object = nullptr;
    };

    void CheckIndex(Integer index) const;
    void CheckUnsorted() const;
    void InsertItem(Integer index, const String& s, TObject* object);
    void SortItems(const TStringListSortCompare& compare);

    std::vector<Item> items_;
    bool sorted_ = false;
    TDuplicates duplicates_ = dupIgnore;
    bool caseSensitive_ = false;
};

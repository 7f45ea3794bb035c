// Free routines of the report engine: component names, string scanning, the
// print dialog's page list, lenient numbers, hex streams, temporary files and
// the program's folder.
#pragma once

#include <string_view>
#include <vector>

#include "framework/rtl/codepage.h"
#include "framework/rtl/system.h"

class TComponent;
class TStream;
class TStrings;

// A rectangle of report coordinates (pixels at 96 per inch).
struct TrpRect {
    Extended Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const TrpRect&, const TrpRect&) = default;
};
TrpRect MakeRect(Extended ALeft, Extended ATop, Extended ARight, Extended ABottom);

// ---- strings ----

// The text from the 1-based Position up to the next Separator (or the end);
// Position moves past the separator.
String GetToken(const String& Text, Integer& Position, WideChar Separator);
// Clears List and adds every token; an empty text adds nothing.
void SplitString(const String& Text, TStrings* List, WideChar Separator);

// The text between the opening string at the 1-based Start and its matching
// closing string, nested pairs counted; brackets inside double quotes, and inside
// single quotes outside double quotes, do not count. On return Start is the
// opening string's place and End the closing string's last character. When
// Start does not hold Open: empty, End = Start; unbalanced: the scan runs to the
// end of the text.
String ExtractBracketed(const String& Text, const String& Open, const String& Close, Integer& Start, Integer& End);
// The same over bytes of code page 936, stepping over double-byte characters whole.
AnsiString ExtractBracketed(const AnsiString& Text, const AnsiString& Open, const AnsiString& Close, Integer& Start,
                            Integer& End);

// Every "," and "." is the decimal separator and blanks are dropped; EConvertError
// when the rest is not a number.
Extended StrToFloatLenient(const String& Text);
// Two decimals when X has a fraction ("2.50"), else the shortest form ("3").
String FloatToShortStr(Extended X);

// The whole stream from position 0, two upper-case hex digits per byte.
String StreamToHex(TStream* Stream);
// Writes the bytes of Text (pairs of hex digits) to Stream from position 0;
// EConvertError, before anything is written, for an odd length or a character
// that is no hex digit.
void HexToStream(const String& Text, TStream* Stream);

// ---- page lists ----

// The pages a print dialog's page text names, as ranges clamped to 1..PageCount.
class TrpPageList {
public:
    // No text: every page.
    bool All = true;
    struct TRange {
        Integer First, Last;
    };
    std::vector<TRange> Ranges;

    bool Contains(Integer Page) const;
    // How many pages are named (PageCount when All).
    Integer Count(Integer PageCount) const;
};

// Reads "1,3,5-12", "7-" (to the last page) and the like; blanks are ignored.
// A backward range names nothing. EConvertError, leaving List unchanged, when
// the text is damaged (",,", letters, "-3").
void ParsePageList(const String& Text, TrpPageList& List, Integer PageCount);
// Whether ParsePageList takes the text: a dialog asks before it closes.
bool IsValidPageList(const String& Text);

// ---- files ----

// A new unique file "fr....tmp" in Directory (the system's temporary folder when empty).
String TempFileName(const String& Directory);
String ProgramFileName();
String ProgramDirectory();  // with the trailing "\"

// Equal but for the case of ASCII letters; nothing is copied (names looked up
// for every expression a report evaluates).
bool SameAsciiText(std::wstring_view A, std::wstring_view B);

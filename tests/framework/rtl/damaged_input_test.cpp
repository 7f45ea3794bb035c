// Damaged outside data for the rtl readers: value streams, form text, named files
// that are no regular files, and INI saves that must not touch other lines.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/form_text.h"
#include "framework/rtl/ini_files.h"
#include "framework/rtl/properties.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/text_file.h"
#include "tests/framework/rtl/test_classes.h"
#include "tests/support/temp_folder.h"

namespace {

using Bytes = std::string;

Bytes Str(const std::string& s) { return Bytes(1, static_cast<char>(s.size())) + s; }
template <class T>
Bytes Raw(T v) {
    return Bytes(reinterpret_cast<const char*>(&v), sizeof v);
}
Bytes Tag(TValueType t) { return Bytes(1, static_cast<char>(t)); }

// A stream of one component "F: TTestForm" whose one property `name` holds `value`.
Bytes FormWith(const std::string& name, const Bytes& value) {
    return "TPF0" + Str("TTestForm") + Str("F") + Str(name) + value + Tag(vaNull) + Tag(vaNull);
}

// Runs `f` and returns the EReadError's text ("" when none was raised).
template <class F>
std::string ReadErrorOf(F f) {
    try {
        f();
    } catch (const EReadError& e) {
        return ToUtf8(e.Message());
    }
    return "";
}

std::string ConvertError(const Bytes& stream) {
    return ReadErrorOf([&] {
        TStringStream input(stream);
        TStringStream output;
        ObjectBinaryToText(&input, &output);
    });
}

std::string SkipError(const Bytes& value) {
    return ReadErrorOf([&] {
        TStringStream input(value);
        TReader reader(&input);
        reader.SkipValue();
    });
}

Bytes Extended80(long double v) {
    Bytes b(10, '\0');
    std::memcpy(b.data(), &v, 10);
    return b;
}

}  // namespace

// Every damaged value is refused by the converter and the reader alike, naming the
// byte where the damage is; nothing loops or allocates what the stream lacks.
TEST(DamagedInputTest, DamagedValuesAreRefusedWithTheirPosition) {
    const size_t valueAt = FormWith("Tag", "").size() - 2;  // where the property's value starts
    const std::string at = " at byte ";
    const struct {
        const char* what;
        Bytes value;
        std::string message;      // expected in both errors
        bool skipRefuses = true;  // skipping checks the structure, not the numbers
    } cases[] = {
        {"unknown tag in a list", Tag(vaList) + Tag(vaInt8) + "\x01" + "\xEE" + Tag(vaNull),
         "Invalid value tag 238" + at + std::to_string(valueAt + 3)},
        {"unknown tag", "\x7F", "Invalid value tag 127" + at + std::to_string(valueAt)},
        {"unknown tag in a collection", Tag(vaCollection) + "\x30", "Invalid value tag 48"},
        {"string longer than the stream", Tag(vaLString) + Raw<std::int32_t>(0x7FFFFFFF) + "abc",
         "length 2147483647 exceeds the data left"},
        {"negative string length", Tag(vaLString) + Raw<std::int32_t>(-5), "negative length"},
        {"wide string longer than the stream", Tag(vaWString) + Raw<std::int32_t>(0x40000000) + "ab",
         "length 1073741824 exceeds the data left"},
        {"binary longer than the stream", Tag(vaBinary) + Raw<std::int32_t>(1000) + Bytes(990, 'x'),
         "length 1000 exceeds the data left"},
        {"stream ends in a value", Tag(vaInt32) + "\x01", "Unexpected end of stream"},
        {"infinite float", Tag(vaExtended) + Extended80(std::numeric_limits<long double>::infinity()),
         "Invalid floating-point value" + at + std::to_string(valueAt), false},
        {"NaN double", Tag(vaDate) + Raw(std::numeric_limits<double>::quiet_NaN()), "Invalid floating-point value",
         false},
        {"infinite single", Tag(vaSingle) + Raw(std::numeric_limits<float>::infinity()), "Invalid floating-point value",
         false},
    };
    for (const auto& c : cases) {
        const std::string converted = ConvertError(FormWith("Tag", c.value));
        EXPECT_NE(converted.find(c.message), std::string::npos) << c.what << ": " << converted;
        // The skip over a value, as the reader does for defined properties, refuses it too.
        if (c.skipRefuses) {
            EXPECT_NE(SkipError(c.value + Tag(vaNull)), "") << c.what;
        }
    }
    // The component reader refuses them the same way, and frees what it made.
    LifeCount::Reset();
    for (const auto& c : cases) {
        const Bytes stream = FormWith("Lines.Data", c.value);
        EXPECT_NE(ReadErrorOf([&] {
                      TStringStream input(stream);
                      TReader reader(&input);
                      delete reader.ReadRootComponent(nullptr);
                  }),
                  "")
            << c.what;
    }
    EXPECT_EQ(LifeCount::created, LifeCount::destroyed);
}

// The converter writes only text that the text reader reads back.
TEST(DamagedInputTest, ConverterRefusesNamesTheTextCouldNotHold) {
    const struct {
        const char* what;
        Bytes stream;
        std::string message;
    } cases[] = {
        {"property name with a blank", FormWith("Ta g", Tag(vaInt8) + "\x01"), "Invalid property name 'Ta g'"},
        {"property name of a digit", FormWith("1Tag", Tag(vaInt8) + "\x01"), "Invalid property name '1Tag'"},
        {"class name with a dot", "TPF0" + Str("T.Form") + Str("F") + Tag(vaNull) + Tag(vaNull),
         "Invalid class name 'T.Form'"},
        {"empty class name", "TPF0" + Str("") + Str("F") + Tag(vaNull) + Tag(vaNull), "Invalid class name ''"},
        {"component name with a quote", "TPF0" + Str("TX") + Str("F'") + Tag(vaNull) + Tag(vaNull),
         "Invalid component name"},
        {"identifier value", FormWith("Kind", Tag(vaIdent) + Str("a b")), "Invalid identifier 'a b'"},
        {"set element", FormWith("Style", Tag(vaSet) + Str("x)") + Str("")), "Invalid set element 'x)'"},
    };
    for (const auto& c : cases) {
        const std::string error = ConvertError(c.stream);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(" at byte "), std::string::npos) << c.what << ": " << error;
    }
    // Dotted property names, references and numbered set elements stay valid.
    TStringStream input(FormWith("Font.Name", Tag(vaIdent) + Str("Form1.Button1")));
    TStringStream output;
    ObjectBinaryToText(&input, &output);
    EXPECT_EQ(output.DataString(), "object F: TTestForm\r\n  Font.Name = Form1.Button1\r\nend\r\n");
}

// Text literals the stream cannot hold are refused with their line, as read errors.
TEST(DamagedInputTest, FormTextRefusesOutOfRangeNumbersAndLongNames) {
    const struct {
        std::wstring line;  // line 2 of the form
        const char* message;
    } cases[] = {
        {L"Ratio = 1e5000", "line 2: Number out of range: 1e5000"},
        {L"Ratio = -1e5000", "line 2: Number out of range: -1e5000"},
        {L"Ratio = 1e39s", "line 2: Number out of range: 1e39"},
        {L"Ratio = 1e309d", "line 2: Number out of range: 1e309"},
        {L"Ratio = 1e15c", "line 2: Number out of range: 1e15"},
        {String(256, L'P') + L" = 1", "line 2: Name longer than 255 characters"},
        {L"Kind = " + String(300, L'k'), "line 2: Name longer than 255 characters"},
        {L"Style = [" + String(256, L'e') + L"]", "line 2: Name longer than 255 characters"},
    };
    for (const auto& c : cases) {
        const String text = L"object F: TTestForm\n" + c.line + L"\nend\n";
        const std::string error = ReadErrorOf([&] {
            TStringStream input(ToUtf8(text));
            TMemoryStream binary;
            ObjectTextToBinary(&input, &binary);
        });
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // The largest values of each kind still convert.
    TStringStream input("object F: TThing\n A = 3.4e38s\n B = 1.7e308d\n C = 1e4000\n D = 9e14c\nend\n");
    TMemoryStream binary;
    EXPECT_NO_THROW(ObjectTextToBinary(&input, &binary));
}

// A component of integer properties of every width, for the stream's ranges.
class TTestRanges : public TComponent {
    QV_CLASS(TTestRanges, TComponent)
public:
    explicit TTestRanges(TComponent* AOwner) : TComponent(AOwner) {}
    unsigned char Small() const { return small_; }
    void SetSmall(unsigned char v) { small_ = v; }
    unsigned short Word16() const { return word_; }
    void SetWord16(unsigned short v) { word_ = v; }
    short Signed16() const { return signed_; }
    void SetSigned16(short v) { signed_ = v; }
    unsigned int Count() const { return count_; }
    void SetCount(unsigned int v) { count_ = v; }
    wchar_t Letter() const { return letter_; }
    void SetLetter(wchar_t v) { letter_ = v; }

private:
    unsigned char small_ = 0;
    unsigned short word_ = 0;
    short signed_ = 0;
    unsigned int count_ = 0;
    wchar_t letter_ = L'a';
};

QV_DEFINE_CLASS(TTestRanges) {
    c.Property(L"Small", &TTestRanges::Small, &TTestRanges::SetSmall).Default(0);
    c.Property(L"Word16", &TTestRanges::Word16, &TTestRanges::SetWord16).Default(0);
    c.Property(L"Signed16", &TTestRanges::Signed16, &TTestRanges::SetSigned16).Default(0);
    c.Property(L"Count", &TTestRanges::Count, &TTestRanges::SetCount).Default(0u);
    c.Property(L"Letter", &TTestRanges::Letter, &TTestRanges::SetLetter).Default(L'a');
}

// A stored integer is read only within its property's type, never cut to it,
// and every value the type holds reads back as it was written.
TEST(DamagedInputTest, IntegersBeyondTheirPropertysTypeAreRefused) {
    const struct {
        const char* line;
        const char* refused;  // nullptr: read, and read back the same
    } cases[] = {
        {"Small = 255", nullptr},
        {"Small = 256", "integer out of range"},
        {"Small = -1", "integer out of range"},
        {"Word16 = 65535", nullptr},
        {"Word16 = 65536", "integer out of range"},
        {"Signed16 = -32768", nullptr},
        {"Signed16 = 32768", "integer out of range"},
        {"Count = 4294967295", nullptr},
        {"Count = -1", "integer out of range"},
        {"Count = -2147483648", "integer out of range"},
        {"Count = 4294967296", "integer out of range"},
        {"Letter = 65535", nullptr},
        {"Letter = 65536", "integer out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const String text = L"object R: TTestRanges\n  " + FromUtf8(c.line) + L"\nend\n";
        TTestRanges read(nullptr);
        const std::string error = ReadErrorOf([&] { ReadComponentText(text, &read); });
        if (c.refused) {
            EXPECT_NE(error.find(c.refused), std::string::npos) << error;
            continue;
        }
        ASSERT_EQ(error, "");
        const std::string line = c.line;
        const size_t equals = line.find(" = ");
        EXPECT_EQ(GetOrdProp(&read, FromUtf8(line.substr(0, equals))), std::stoll(line.substr(equals + 3)));
        const String written = WriteComponentText(&read);
        TTestRanges again(nullptr);
        EXPECT_EQ(ReadErrorOf([&] { ReadComponentText(written, &again); }), "");
        EXPECT_EQ(WriteComponentText(&again), written);
    }
}

// A component that refuses what it read once loaded, as a form refuses a style
// it cannot show.
class TTestLoadRefuser : public TComponent {
    QV_CLASS(TTestLoadRefuser, TComponent)
public:
    explicit TTestLoadRefuser(TComponent* AOwner) : TComponent(AOwner) { ++LifeCount::created; }
    ~TTestLoadRefuser() override { ++LifeCount::destroyed; }
    bool Refuse() const { return refuse_; }
    void SetRefuse(bool v) { refuse_ = v; }
    void Loaded() override {
        TComponent::Loaded();
        if (refuse_) throw EInvalidOperation(L"Cannot be made as read");
    }

private:
    bool refuse_ = false;
};

QV_DEFINE_CLASS(TTestLoadRefuser) { c.Property(L"Refuse", &TTestLoadRefuser::Refuse, &TTestLoadRefuser::SetRefuse); }

// A refusal once the components are loaded is a read error like any other, and
// the tree the reader made is freed.
TEST(DamagedInputTest, ARefusalOnceLoadedIsAReadErrorAndFreesTheTree) {
    LifeCount::Reset();
    const std::string error = ReadErrorOf([] {
        delete ReadComponentText(
            L"object R: TTestLoadRefuser\n  Refuse = True\n"
            L"  object Inner: TTestLoadRefuser\n  end\nend\n",
            nullptr);
    });
    EXPECT_NE(error.find("Cannot be made as read"), std::string::npos) << error;
    EXPECT_EQ(LifeCount::created, 2);
    EXPECT_EQ(LifeCount::destroyed, 2);
}

// Nesting far past any real form is refused, not followed until the stack ends.
TEST(DamagedInputTest, DeepNestingIsRefusedEverywhere) {
    const int limit = TReader::MaxNesting;
    const auto lists = [](int depth) { return Bytes(static_cast<size_t>(depth), vaList) + Bytes(depth, vaNull); };
    // The root is one level, so a value may nest one level less.
    EXPECT_EQ(ConvertError(FormWith("Data", lists(limit - 1))), "");
    const std::string deep = ConvertError(FormWith("Data", lists(limit)));
    EXPECT_NE(deep.find("nested more than 256 levels deep"), std::string::npos) << deep;
    EXPECT_NE(ConvertError(FormWith("Data", lists(100000))).find("nested more than"), std::string::npos);
    EXPECT_NE(SkipError(lists(100000)).find("nested more than"), std::string::npos);
    Bytes collections;
    for (int i = 0; i < 5000; ++i) collections += Tag(vaCollection) + Tag(vaList) + Str("Items");
    EXPECT_NE(SkipError(collections).find("nested more than"), std::string::npos);

    // Components nested in components, read and converted.
    Bytes components = "TPF0";
    for (int i = 0; i < 5000; ++i) components += Str("TTestWidget") + Str("W" + std::to_string(i)) + Tag(vaNull);
    LifeCount::Reset();
    const std::string read = ReadErrorOf([&] {
        TStringStream input(components);
        TReader reader(&input);
        delete reader.ReadRootComponent(nullptr);
    });
    EXPECT_NE(read.find("nested more than"), std::string::npos) << read;
    EXPECT_EQ(LifeCount::created, LifeCount::destroyed);
    EXPECT_NE(ConvertError(components).find("nested more than"), std::string::npos);

    // Form text: objects and lists.
    String objects, values = L"object F: TThing\n  A = " + String(100000, L'(') + L"\nend\n";
    for (int i = 0; i < 5000; ++i) objects += L"object W" + std::to_wstring(i) + L": TTestWidget\n";
    for (const String& text : {objects, values}) {
        const std::string error = ReadErrorOf([&] {
            TStringStream input(ToUtf8(text));
            TMemoryStream binary;
            ObjectTextToBinary(&input, &binary);
        });
        EXPECT_NE(error.find("Nested more than 256 levels deep"), std::string::npos) << error;
    }
}

// Named files that are no regular disk files are never opened.
TEST(DamagedInputTest, DevicesAndFoldersAreNotOpenedAsFiles) {
    qvtest::TempFolder folder;
    const String names[] = {L"NUL",
                            L"con",
                            L"AUX.txt",
                            L"COM1",
                            folder.File(L"COM1.Ini"),
                            folder.File(L"lpt3 .x"),
                            L"\\\\.\\COM1",
                            L"\\\\.\\pipe\\qv",
                            L"\\\\?\\GLOBALROOT\\Device\\Null",
                            folder.Path()};
    for (const String& name : names) {
        EXPECT_NE(IrregularFileReason(name), L"") << ToUtf8(name);
        try {
            TFileStream stream(name, fmOpenRead | fmShareDenyWrite);
            ADD_FAILURE() << "opened " << ToUtf8(name);
        } catch (const EFOpenError& e) {
            EXPECT_NE(e.Message().find(L"It is not a regular disk file."), String::npos) << ToUtf8(e.Message());
        }
        TStringList lines;
        EXPECT_THROW(lines.LoadFromFile(name), EFOpenError) << ToUtf8(name);
        EXPECT_THROW((TFileStream{name, fmCreate}), EFCreateError) << ToUtf8(name);
        // A settings file there reads as empty and refuses to be written.
        TIniFile ini(name);
        EXPECT_EQ(ini.ReadString(L"S", L"K", L"default"), L"default");
        try {
            ini.WriteString(L"S", L"K", L"v");
            ADD_FAILURE() << "wrote " << ToUtf8(name);
        } catch (const EIniFileException& e) {
            EXPECT_NE(e.Message().find(L"It is not a regular disk file."), String::npos) << ToUtf8(e.Message());
        }
        TextFile text;
        text.SetIOChecking(false);
        text.Assign(name);
        text.Reset();
        EXPECT_NE(text.IOResult(), 0) << ToUtf8(name);
    }
    // Regular files, also by their long-path names, still open; "COM10" and "CONSOLE" are no devices.
    folder.WriteBytes(L"COM10", "x");
    folder.WriteBytes(L"CONSOLE.ini", "x");
    for (const String& name :
         {folder.File(L"COM10"), folder.File(L"CONSOLE.ini"), L"\\\\?\\" + folder.File(L"COM10")}) {
        EXPECT_EQ(IrregularFileReason(name), L"") << ToUtf8(name);
        EXPECT_NO_THROW((TFileStream{name, fmOpenRead})) << ToUtf8(name);
    }
}

// A save changes the bytes of the changed keys' lines and nothing else.
TEST(DamagedInputTest, IniSaveKeepsEveryOtherLineByteForByte) {
    const struct {
        const char* what;
        std::string before;
        std::vector<std::array<const wchar_t*, 3>> writes;  // section, key, value
        std::string after;
    } cases[] = {
        {"comment after a header, unclosed header, spaces in brackets, LF ends, bytes not in code page 936",
         "; top\r\n[Sec] ; about Sec\r\nkey=old\r\nother = 1\n[ Spaced ]\r\na=1\r\n[Unclosed\r\nb=2\r\n"
         "junk=\x80\xFF\xFE\x30 \r\n\r\nlast=3",
         {{L"Sec", L"key", L"new"},
          {L"Unclosed", L"b", L"9"},
          {L"Spaced", L"a", L"1"},
          {L"Sec", L"added", L"v"},
          {L"Unclosed", L"z", L"1"}},
         "; top\r\n[Sec] ; about Sec\r\nkey=new\r\nother = 1\nadded=v\r\n[ Spaced ]\r\na=1\r\n[Unclosed\r\nb=9\r\n"
         "junk=\x80\xFF\xFE\x30 \r\n\r\nlast=3\r\nz=1\r\n"},
        {"UTF-8 with a byte-order mark and CR line ends",
         "\xEF\xBB\xBF[S]\rk=\xE4\xBF\xA1\r\xC3(\r",
         {{L"S", L"k", L"\u9053"}},
         "\xEF\xBB\xBF[S]\rk=\xE9\x81\x93\r\xC3(\r"},
        {"a new section after a last line without an end",
         "[A]\r\nx=1",
         {{L"B", L"y", L"2"}},
         "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
    };
    qvtest::TempFolder folder;
    for (const auto& c : cases) {
        folder.WriteBytes(L"t.ini", c.before);
        TIniFile ini(folder.File(L"t.ini"));
        for (const auto& w : c.writes) ini.WriteString(w[0], w[1], w[2]);
        EXPECT_EQ(folder.ReadBytes(L"t.ini"), c.after) << c.what;
    }
}

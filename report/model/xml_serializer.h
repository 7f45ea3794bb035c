// TrpXMLSerializer: report objects to XML elements and back through their
// published properties. An object is an element named by its class whose
// attributes are its properties (nested objects as dotted names, string lists
// as ".Text", data the object streams itself as hex "PropData"); references to
// components are written by name and resolved after the whole tree is read.
#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/rtl/codepage.h"
#include "framework/rtl/object.h"

class TCollectionItem;
class TComponent;
class TMemoryStream;
class TPersistent;
class TPropInfo;
class TReader;
class TStream;
class TStringList;
class TStrings;
class TrpComponent;
class TrpXMLItem;

// Bounds of what a report file may set; beyond them a value is damage and is not
// taken. Positions and sizes in pixels at 96 per inch: about 26 m, far beyond the
// widest paper a page takes (10 m). Frame and shadow widths and the character
// spacing, drawn pixel by pixel and summed along a line: 200 pixels (53 mm).
// Font heights in pixels: 2000 (letters of 53 cm), sizes in points to match.
constexpr Extended kMaxReportExtent = 100000;
constexpr Extended kMaxReportStroke = 200;
constexpr Integer kMaxReportFontHeight = 2000;
constexpr Integer kMaxReportFontSize = kMaxReportFontHeight * 72 / 96;

// The text a list of lines is stored by (a string list's ".Text", a memo's "Text"
// and "u"): the lines the list's text stands for, as its SetText splits them,
// each followed by CR LF but the last, whose break is left out unless that line
// is empty (setting a text drops one trailing break). SetText reads it back as
// those lines, so save, read and save write it alike; a list without a trailing
// empty line or a break inside a line is stored as files always held it.
String StoredListText(const TStrings& Lines);
// The same for a memo's text, split as its wide string list splits it.
String StoredMemoText(const String& Text);

// A memo view's text: kept as UTF-8 in the attribute "Text" ("u" and "x" read too).
class IrpMemoText {
public:
    virtual String MemoText() const = 0;
    virtual void SetMemoText(const String& Value) = 0;

protected:
    ~IrpMemoText() = default;
};

class TrpXMLSerializer : public TObject {
    QV_CLASS(TrpXMLSerializer, TObject)
public:
    // Stream may be nil when only texts are produced.
    explicit TrpXMLSerializer(TStream* Stream);
    ~TrpXMLSerializer() override;

    // Non-fatal errors met while reading (sorted, no duplicates).
    TStringList* Errors() const { return errors_.get(); }
    // Where names are resolved: the first object read or written unless set before.
    TComponent* Owner = nullptr;
    // The file being read, named with the errors collected.
    String Source;
    // Write ordinal and string properties also when they hold their defaults.
    bool SerializeDefaultValues = false;

    // Into Item, or without one into a new indented document saved to the stream.
    void WriteRootComponent(TrpComponent* Obj, bool WithChildren, TrpXMLItem* Item = nullptr);
    // From Item, or without one from a whole document read from the stream first.
    // With UseExisting, elements below the top name existing components of Owner.
    void ReadRootComponent(TrpComponent* Obj, TrpXMLItem* Item = nullptr, bool UseExisting = false);
    // The class name followed directly by the property text.
    AnsiString ObjectToString(TPersistent* Obj);
    // "<" ObjectToString "/>" to the stream.
    void WriteComponentTag(TPersistent* Obj);
    // A new object from "ClassName props..." with Parent as owner and parent; nil for no text.
    TrpComponent* ObjectFromString(TrpComponent* Parent, const AnsiString& Text);
    // Sets Item's properties from Text; its references are set at once, or, while
    // a tree is read (a collection of the report read with it), after the tree.
    void ReadCollectionItem(TComponent* AOwner, TCollectionItem* Item, const AnsiString& Text);

    // The stored published properties of Obj as ` name="value"` items, names after Prefix.
    AnsiString PropertyText(TPersistent* Obj, const AnsiString& Prefix = {});
    // Sets the properties an attribute text names; failures go to Errors.
    void ReadPropertyText(TPersistent* Obj, const AnsiString& Text);

    // Refuses a tree whose values could not be read: attributes without their
    // closing quote, bad character references, PropData that is not pairs of hex
    // digits. ErpXMLError names Source and the element's line.
    static void CheckTree(const TrpXMLItem* Root, const String& Source);
    // Why Value (escaped) cannot be set to the attribute Name (any case) of an
    // object of class Class: an enumeration or set beyond its values, no number, an
    // integer beyond its type, a position, size, stroke or font height beyond the
    // bounds above. Empty when it can, or when the attribute sets nothing checked.
    static String ValueProblem(TClass Class, std::string_view Name, std::string_view Value);
    // Refuses an element whose attribute values ValueProblem refuses for Class:
    // ErpXMLError naming Source and the element's line.
    static void CheckValues(TClass Class, const TrpXMLItem* Item, const String& Source);

private:
    struct Fixup {
        TPersistent* Instance;
        const TPropInfo* Prop;
        String Name;
    };
    // Name in any case, Value escaped as in the attribute text; a value beyond
    // what the property may be raises EPropertyConvertError.
    void SetProperty(TPersistent* Obj, std::string_view Name, std::string_view Value);
    // Where an element stands, for the errors collected: "" for none.
    String Position(const TrpXMLItem* Item) const;
    // The registered report class of an element name, nullptr when none.
    TClass ReportClass(const AnsiString& Name);
    void ReadPropData(TPersistent* Obj, const AnsiString& Hex);
    void AppendPropertyText(AnsiString& Out, TPersistent* Obj, std::string_view Prefix);
    void AppendPropData(AnsiString& Out, TPersistent* Obj, std::string_view Prefix);
    void WriteItem(TrpComponent* Obj, TrpXMLItem* Item, bool WithChildren);
    void ReadItem(TrpXMLItem* Item, TrpComponent* Target, TrpComponent* Parent, bool UseExisting,
                  std::vector<TrpComponent*>& Read);
    // Sets the references read so far: those of the attributes, then those the
    // PropData readers hold.
    void ResolveFixups();

    TStream* stream_;
    std::unique_ptr<TStringList> errors_;
    std::vector<Fixup> fixups_;
    std::unordered_map<AnsiString, TClass> classes_;
    // The binary readers of the PropData read so far, with the references they hold.
    struct TPropDataRead {
        std::unique_ptr<TMemoryStream> Data;
        std::unique_ptr<TReader> Reader;
    };
    std::vector<TPropDataRead> propDataReads_;
    int reading_ = 0;                      // trees being read (ReadRootComponent)
    const TrpXMLItem* current_ = nullptr;  // the element whose attributes are being read
    class TrpPropDataWriter;
    std::unique_ptr<TMemoryStream> propData_;
    std::unique_ptr<TrpPropDataWriter> propWriter_;
};

// Text conversions of the report files: strings in the report code page, memo texts in UTF-8.
AnsiString ReportStringToBytes(const String& Value);
String ReportBytesToString(const AnsiString& Value);

// ---- names of referenced components ----

// A plain name among Owner's components (then, for a report, among its owner's);
// "Module.Name" and "Form.Frame.Name" through the screen's forms and data modules.
// nullptr when not found; EClassNotFound "Missing <name>" when the lookup raises.
TComponent* FindComponentByName(TComponent* Owner, const String& Name);
// The name a report stores a reference to Component by: plain when it is the
// report's or its owner's, else qualified by its form or data module, or by the
// form and the frame (a component read inline) that own it.
String ComponentReferenceName(TComponent* Report, TComponent* Component);

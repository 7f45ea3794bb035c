// The report's collections in its own data: the XML form inside templates, the
// binary form in form streams, references set after the whole tree, the marked
// high bytes of old binary data, and damaged lists.
#include <gtest/gtest.h>

#include "framework/rtl/collection.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/variant.h"
#include "report/model/collection_streaming.h"
#include "report/support/report_utils.h"
#include "report/xml/xml_document.h"
#include "tests/report/report_fixture.h"

// An item of a report's list: a caption, a count, a note and a data set.
class TTestLinkItem : public TCollectionItem {
    QV_CLASS(TTestLinkItem, TCollectionItem)
public:
    explicit TTestLinkItem(TCollection* Collection) : TCollectionItem(Collection) {}
    String Caption;
    Integer Count = 0;
    Variant Note;
    TTestDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TTestDataSet* Value) { dataSet_ = Value; }

private:
    TTestDataSet* dataSet_ = nullptr;
};

// A report keeping such a list as its own data, as the report keeps its data sets.
class TTestLinkReport : public TrpReport {
    QV_CLASS(TTestLinkReport, TrpReport)
public:
    explicit TTestLinkReport(TComponent* AOwner)
        : TrpReport(AOwner), Links(TCollectionItemClass::Of<TTestLinkItem>()) {}
    TCollection Links;
    TTestLinkItem* Link(int Index) { return static_cast<TTestLinkItem*>(Links.Items(Index)); }

protected:
    void DefineProperties(TFiler* Filer) override {
        inherited::DefineProperties(Filer);
        Filer->DefineProperty(
            L"Links", [this](TReader* Reader) { ReadCollection(&Links, Reader, this); },
            [this](TWriter* Writer) { WriteCollection(&Links, Writer, this); }, Links.Count() > 0);
    }
};

// A view keeping such a list: its report is not being written while the view is,
// so the list takes the binary form inside the view's PropData.
class TTestLinkView : public TrpComponent {
    QV_CLASS(TTestLinkView, TrpComponent)
public:
    explicit TTestLinkView(TComponent* AOwner)
        : TrpComponent(AOwner), Links(TCollectionItemClass::Of<TTestLinkItem>()) {}
    TCollection Links;
    TTestLinkItem* Link(int Index) { return static_cast<TTestLinkItem*>(Links.Items(Index)); }

protected:
    void DefineProperties(TFiler* Filer) override {
        inherited::DefineProperties(Filer);
        Filer->DefineProperty(
            L"Links", [this](TReader* Reader) { ReadCollection(&Links, Reader, Report()); },
            [this](TWriter* Writer) { WriteCollection(&Links, Writer, Report()); }, Links.Count() > 0);
    }
};

QV_DEFINE_CLASS(TTestLinkItem) {
    c.Property(L"Caption", &TTestLinkItem::Caption, &TTestLinkItem::Caption);
    c.Property(L"Count", &TTestLinkItem::Count, &TTestLinkItem::Count).Default(0);
    c.Property(L"Note", &TTestLinkItem::Note, &TTestLinkItem::Note);
    c.Property(L"DataSet", &TTestLinkItem::DataSet, &TTestLinkItem::SetDataSet);
}
QV_DEFINE_CLASS(TTestLinkReport) {}
QV_DEFINE_CLASS(TTestLinkView) {}

namespace {

// A report with a page holding, in this order, a view and the data set "Data1",
// so that references to the data set are read before it is.
struct TLinkedReport {
    TLinkedReport() {
        report.EngineOptions()->SetNewSilentMode(simSilent);
        page = new TTestPage(&report);
        page->SetName(L"Page1");
        view = new TTestLinkView(page);
        view->SetName(L"View1");
        data = new TTestDataSet(page);
        data->SetName(L"Data1");
    }
    TTestLinkReport report{nullptr};
    TTestPage* page;
    TTestLinkView* view;
    TTestDataSet* data;
};

void AddLink(TCollection& Links, const String& Caption, Integer Count, TTestDataSet* DataSet) {
    auto* item = static_cast<TTestLinkItem*>(Links.Add());
    item->Caption = Caption;
    item->Count = Count;
    item->Note = Variant(Caption);
    item->SetDataSet(DataSet);
}

// The PropData bytes of the template's root element.
AnsiString RootPropData(const std::string& Template) {
    TStringStream stream(Template);
    TrpXMLDocument doc;
    doc.LoadFromStream(&stream);
    TMemoryStream bytes;
    HexToStream(ReportBytesToString(doc.Root()->Attribute("PropData")), &bytes);
    return AnsiString(static_cast<const char*>(bytes.Memory()), static_cast<size_t>(bytes.Size()));
}

}  // namespace

TEST(CollectionStreaming, TemplatesKeepTheReportsListAsXMLItemsWithForwardReferences) {
    TLinkedReport source;
    const String caption = L"频道 \"A\"\r\n<1> & 2";
    AddLink(source.report.Links, caption, 3, source.data);
    AddLink(source.report.Links, L"", 0, nullptr);
    const std::string text = SaveText(&source.report);

    // "Links", a list, per item a list holding the item's property text as a long string.
    const AnsiString data = RootPropData(text);
    const AnsiString item = TrpXMLSerializer(nullptr).PropertyText(source.report.Link(0));
    ASSERT_GT(data.size(), 12u);
    EXPECT_EQ(data.substr(0, 6), "\x05Links");
    EXPECT_EQ(static_cast<Byte>(data[6]), vaList);
    EXPECT_EQ(static_cast<Byte>(data[7]), vaList);
    EXPECT_EQ(static_cast<Byte>(data[8]), vaLString);
    const std::uint32_t length = static_cast<Byte>(data[9]) | static_cast<Byte>(data[10]) << 8;
    EXPECT_EQ(length, item.size());
    EXPECT_EQ(data.substr(13, length), item);
    EXPECT_NE(item.find(ReportStringToBytes(L"频道")), AnsiString::npos);  // the report code page

    TLinkedReport copy;
    LoadText(&copy.report, text);
    EXPECT_EQ(copy.report.ErrorLog()->Count(), 0) << ToUtf8(copy.report.ErrorLog()->Text());
    ASSERT_EQ(copy.report.Links.Count(), 2);
    EXPECT_EQ(copy.report.Link(0)->Caption, caption);
    EXPECT_EQ(copy.report.Link(0)->Count, 3);
    EXPECT_EQ(copy.report.Link(0)->Note.AsString(), caption);
    auto* data1 = copy.report.FindObject(L"Data1");
    ASSERT_NE(data1, nullptr);
    EXPECT_EQ(copy.report.Link(0)->DataSet(), data1);  // read after the list
    EXPECT_EQ(copy.report.Link(1)->DataSet(), nullptr);
    EXPECT_EQ(SaveText(&copy.report), text);
}

TEST(CollectionStreaming, FormStreamsKeepTheBinaryFormAndOldDataItsMarkedBytes) {
    TLinkedReport source;
    AddLink(source.report.Links, L"plain", 1, source.data);
    // Bytes D6 D0 (the report code page's "中") as old data marks them.
    AddLink(source.report.Links, L"\x01V\x01P!", 2, nullptr);
    AddLink(source.report.Links, L"\x01V 中", 3, nullptr);  // not marked data: kept
    TMemoryStream stream;
    {
        TWriter writer(&stream);
        writer.WriteRootComponent(&source.report);
    }
    stream.SetPosition(0);
    TTestLinkReport copy(nullptr);
    TReader reader(&stream);
    reader.ReadRootComponent(&copy);
    ASSERT_EQ(copy.Links.Count(), 3);
    EXPECT_EQ(copy.Link(0)->Caption, L"plain");
    EXPECT_EQ(copy.Link(0)->DataSet(), copy.FindObject(L"Data1"));
    EXPECT_EQ(copy.Link(1)->Caption, L"中!");
    EXPECT_EQ(copy.Link(1)->Note.AsString(), L"中!");
    EXPECT_EQ(copy.Link(2)->Caption, L"\x01V 中");
}

TEST(CollectionStreaming, ReferencesInsideAViewsDataAreSetAfterTheTree) {
    TLinkedReport source;
    AddLink(source.view->Links, L"one", 1, source.data);
    const std::string text = SaveText(&source.report);
    TLinkedReport copy;
    LoadText(&copy.report, text);
    EXPECT_EQ(copy.report.ErrorLog()->Count(), 0) << ToUtf8(copy.report.ErrorLog()->Text());
    auto* view = dynamic_cast<TTestLinkView*>(copy.report.FindObject(L"View1"));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->Links.Count(), 1);
    EXPECT_EQ(view->Link(0)->DataSet(), copy.report.FindObject(L"Data1"));

    // A name that names nothing is reported, and the rest of the template is read.
    std::string broken = text;
    const size_t at = broken.find("Name=\"Data1\"");
    ASSERT_NE(at, std::string::npos);
    broken.replace(at, 12, "Name=\"Other\"");
    LoadText(&copy.report, broken);
    ASSERT_EQ(copy.report.ErrorLog()->Count(), 1);
    EXPECT_NE(copy.report.ErrorLog()->Strings(0).find(L"Data1"), String::npos);
    EXPECT_NE(copy.report.FindObject(L"Other"), nullptr);
}

TEST(CollectionStreaming, ListsReadOutsideATemplateSetTheirReferencesAtOnce) {
    TLinkedReport source;
    AddLink(source.report.Links, L"one", 1, source.data);
    AddLink(source.report.Links, L"two", 2, nullptr);
    TMemoryStream stream;
    {
        TWriter writer(&stream);
        source.report.SerializerWriting = true;
        WriteCollection(&source.report.Links, &writer, &source.report);
        source.report.SerializerWriting = false;
    }
    // A bad value is reported in the report's error log; the items are still made.
    stream.SetPosition(0);
    TCollection links(TCollectionItemClass::Of<TTestLinkItem>());
    links.Add();
    TReader reader(&stream);
    ReadCollection(&links, &reader, &source.report);
    ASSERT_EQ(links.Count(), 2);
    EXPECT_EQ(static_cast<TTestLinkItem*>(links.Items(0))->DataSet(), source.data);
    EXPECT_EQ(static_cast<TTestLinkItem*>(links.Items(1))->Caption, L"two");
    EXPECT_EQ(source.report.ErrorLog()->Count(), 0);
}

TEST(CollectionStreaming, DamagedListsAreRefused) {
    TTestLinkReport report(nullptr);
    const struct {
        const char* what;
        std::vector<Byte> bytes;
    } cases[] = {
        {"an integer instead of the text", {vaList, vaList, vaInt8, 5, vaNull, vaNull}},
        {"a length beyond the data", {vaList, vaList, vaLString, 0xFF, 0xFF, 0, 0, 'a', vaNull, vaNull}},
        {"a list cut short", {vaList, vaList, vaLString, 2, 0, 0, 0, 'a'}},
        {"a negative length", {vaList, vaList, vaLString, 0xFF, 0xFF, 0xFF, 0xFF, vaNull, vaNull}},
    };
    for (const auto& c : cases) {
        TMemoryStream stream;
        stream.WriteBuffer(c.bytes.data(), static_cast<Integer>(c.bytes.size()));
        stream.SetPosition(0);
        TReader reader(&stream);
        EXPECT_THROW(ReadCollection(&report.Links, &reader, &report), EReadError) << c.what;
    }
}

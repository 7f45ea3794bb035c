// Report object classes for the tests: a page, a band, a memo view with a data
// set reference, a data set, a dialog page and a view that streams data of its
// own. The page's setters depend on their order (paper size on the sides,
// orientation swapping sides and margins, columns resetting their positions),
// as report pages' do. The texts of lines string lists' round trips take.
#pragma once

#include <string>
#include <vector>

#include "framework/rtl/string_lists.h"
#include "report/model/report.h"
#include "report/model/xml_serializer.h"

class TTestPage : public TrpComponent {
    QV_CLASS(TTestPage, TrpComponent)
public:
    explicit TTestPage(TComponent* AOwner);
    ~TTestPage() override;
    bool IsPage() const override { return true; }

    // Paper 9 is 210 x 297; 256 is a size of its own.
    Extended PaperWidth() const { return paperWidth_; }
    void SetPaperWidth(Extended Value);
    Extended PaperHeight() const { return paperHeight_; }
    void SetPaperHeight(Extended Value);
    Integer PaperSize() const { return paperSize_; }
    void SetPaperSize(Integer Value);
    // Turning the page swaps the sides and the margins.
    bool Landscape() const { return landscape_; }
    void SetLandscape(bool Value);
    Extended LeftMargin() const { return leftMargin_; }
    void SetLeftMargin(Extended Value) { leftMargin_ = Value; }
    Extended TopMargin() const { return topMargin_; }
    void SetTopMargin(Extended Value) { topMargin_ = Value; }
    // Setting the column count spreads the positions anew.
    Integer Columns() const { return columns_; }
    void SetColumns(Integer Value);
    TStrings* ColumnPositions() const { return columnPositions_; }
    void SetColumnPositions(TStrings* Value) { columnPositions_->Assign(Value); }

private:
    Extended paperWidth_ = 210, paperHeight_ = 297;
    Integer paperSize_ = 9;
    bool landscape_ = false;
    Extended leftMargin_ = 10, topMargin_ = 10;
    Integer columns_ = 0;
    TStringList* columnPositions_;
};

class TTestBand : public TrpReportComponent {
    QV_CLASS(TTestBand, TrpReportComponent)
public:
    explicit TTestBand(TComponent* AOwner) : TrpReportComponent(AOwner) {}
    bool IsBand() const override { return true; }
    void Paint(TCanvas*, Extended, Extended, Extended, Extended) override {}
};

class TTestDataSet : public TrpComponent {
    QV_CLASS(TTestDataSet, TrpComponent)
public:
    explicit TTestDataSet(TComponent* AOwner) : TrpComponent(AOwner) {}
    const String& UserName() const { return userName_; }
    void SetUserName(const String& Value) { userName_ = Value; }

private:
    String userName_;
};

class TTestMemo : public TrpReportComponent, public IrpMemoText {
    QV_CLASS(TTestMemo, TrpReportComponent)
public:
    explicit TTestMemo(TComponent* AOwner) : TrpReportComponent(AOwner) { SetBaseName(L"Memo"); }
    bool IsView() const override { return true; }
    TrpAlign ViewAlign() const override { return align_; }
    bool HasAutoWidth() const override { return autoWidth_; }
    void Paint(TCanvas*, Extended, Extended, Extended, Extended) override {}

    TrpAlign Align() const { return align_; }
    void SetAlign(TrpAlign Value) { align_ = Value; }
    bool AutoWidth() const { return autoWidth_; }
    void SetAutoWidth(bool Value) { autoWidth_ = Value; }
    TTestDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TTestDataSet* Value) { dataSet_ = Value; }
    String MemoText() const override { return text_; }
    void SetMemoText(const String& Value) override { text_ = Value; }

private:
    TrpAlign align_ = baNone;
    bool autoWidth_ = false;
    TTestDataSet* dataSet_ = nullptr;
    String text_;
};

class TTestDialogPage : public TrpComponent {
    QV_CLASS(TTestDialogPage, TrpComponent)
public:
    explicit TTestDialogPage(TComponent* AOwner) : TrpComponent(AOwner) {}
    bool IsPage() const override { return true; }
    bool IsDialogPage() const override { return true; }
};

// Streams a list of numbers through DefineProperties (the "PropData" attribute).
class TTestDataView : public TrpComponent {
    QV_CLASS(TTestDataView, TrpComponent)
public:
    explicit TTestDataView(TComponent* AOwner) : TrpComponent(AOwner) {}
    std::vector<Integer> Numbers;

protected:
    void DefineProperties(TFiler* Filer) override;
};

// A report with one page, a band on it and a memo in the band ("Page1",
// "Band1", "Memo1"), messages silent.
struct TTestReport {
    TTestReport();
    ~TTestReport();
    TrpReport* Report;
    TTestPage* Page;
    TTestBand* Band;
    TTestMemo* Memo;
};

// The report's template as text.
std::string SaveText(TrpReport* Report);
void LoadText(TrpReport* Report, const std::string& Text);

// Texts of lines for the round trips of string lists: every mix of CR, LF and
// CR LF, empty lines at the start and the end, and none.
struct LineBreakCase {
    const char* Name;
    String Text;
};
const std::vector<LineBreakCase>& LineBreakCases();
// A text in short for failure messages: its length, its breaks as \r and \n, cut after 60 characters.
std::string Brief(const String& Text);
// Where two saved files first differ, for failure messages.
std::string FirstDifference(const std::string& A, const std::string& B);

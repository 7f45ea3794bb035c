// The report engine's printers: the paper table, one object per printer the
// spooler lists (or one virtual printer when it lists none), the canvas that
// draws on a printer's device context, and the process-wide list of printers.
// The engine reaches printers only through PrinterList().
#pragma once

#include "framework/rtl/win32.h"

#include <winspool.h>

#include <memory>
#include <span>
#include <vector>

#include "framework/rtl/codepage.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/handles.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/gdi_handles.h"

class TStringList;
class TrpCustomPrinter;

QV_ENUM(TPrinterOrientation, poPortrait, poLandscape)

// ---- the paper table ----

// A paper of the built-in table: its DMPAPER code and portrait size in tenths
// of a millimetre. The names are empty: printers give their own.
struct TPaperInfo {
    Integer Typ;
    String Name;
    Integer X, Y;
};

// The 66 rows, codes 1 to 68 without 48 and 49. Code 256 (a size of the user's) is never in it.
std::span<const TPaperInfo> PaperTable();
constexpr Integer kCustomPaper = 256;
constexpr Integer kPaperA4 = 9;
// The first row with the code gives its portrait size in millimetres.
bool LookUpPaperSize(Integer Code, Extended& Width, Extended& Height);

// Paper source "automatic": the first bin of every printer.
constexpr Integer kDefaultBin = 7;

// ---- printers ----

// Draws on its printer's device context; the font keeps its point size at the
// printer's resolution.
class TrpPrinterCanvas : public TCanvas {
    QV_CLASS(TrpPrinterCanvas, TCanvas)
public:
    explicit TrpPrinterCanvas(TrpCustomPrinter* APrinter) : printer_(APrinter) {}
    TrpCustomPrinter* Printer() const { return printer_; }
    // The printer made a new context (or none): the canvas lets go of the old one.
    void ContextChanged();
    // Makes the font's pixels per inch the printer's vertical resolution, keeping its size.
    void UpdateFont();

protected:
    void CreateHandle() override;
    // The printer owns its context: the canvas only lets go of it.
    void FreeContext() override { DetachHandle(); }
    void Changing() override;

private:
    TrpCustomPrinter* printer_;
};

class TrpCustomPrinter : public TObject {
    QV_CLASS(TrpCustomPrinter, TObject)
public:
    TrpCustomPrinter(const String& AName, const String& APort);
    ~TrpCustomPrinter() override;

    // Reads the device settings once.
    virtual void Initialize() = 0;
    // Document operations raise EPrinter when the spooler or the device refuses;
    // a refused document is aborted first.
    virtual void AbortDocument() = 0;
    virtual void BeginDocument() = 0;
    virtual void BeginPage() = 0;
    virtual void BeginRawDocument() = 0;
    virtual void EndDocument() = 0;
    virtual void EndPage() = 0;
    virtual void EndRawDocument() = 0;
    // The bytes as they are.
    virtual void WriteRaw(const AnsiString& Text) = 0;
    // The page geometry for laying out and previewing.
    virtual void ApplyViewSettings(Integer APaper, Extended AWidth, Extended AHeight,
                                   TPrinterOrientation AOrientation) = 0;
    // The device's settings for the next printed page. ADuplex is the page's
    // duplex mode plus one: 1 none (the driver's setting stays), 2 vertical,
    // 3 horizontal, 4 simplex.
    virtual void ApplyPrintSettings(Integer APaper, Extended AWidth, Extended AHeight, TPrinterOrientation AOrientation,
                                    Integer ABin, Integer ADuplex) = 0;
    // The driver's document properties; a confirmed dialog sets the bin.
    virtual void ShowPropertiesDialog() = 0;

    const String& Name() const { return name_; }
    const String& Port() const { return port_; }
    // The document's name at the spooler.
    const String& Title() const { return title_; }
    void SetTitle(const String& Value) { title_ = Value; }
    // Print to this file when not empty.
    const String& FileName() const { return fileName_; }
    void SetFileName(const String& Value) { fileName_ = Value; }
    HANDLE Handle() const { return spooler_.Get(); }
    // Dots per inch, horizontal and vertical.
    TPoint DPI() const { return dpi_; }
    Integer Paper() const { return paper_; }
    // The current page as oriented, in millimetres, and its unprintable border.
    Extended PaperWidth() const { return paperWidth_; }
    Extended PaperHeight() const { return paperHeight_; }
    Extended LeftMargin() const { return leftMargin_; }
    Extended TopMargin() const { return topMargin_; }
    Extended RightMargin() const { return rightMargin_; }
    Extended BottomMargin() const { return bottomMargin_; }
    TPrinterOrientation Orientation() const { return orientation_; }
    // The source chosen in the properties dialog; -1 when none (the page's own is used).
    Integer Bin() const { return bin_; }
    // Names with their codes as the items' objects (see PaperCode): "Default" (7)
    // first, then the driver's; "Custom" (256) first, then the driver's or the table's.
    TStringList* Bins() const { return bins_.get(); }
    TStringList* Papers() const { return papers_.get(); }
    // What the printer reported when initialised.
    Integer DefPaper() const { return defPaper_; }
    Extended DefPaperWidth() const { return defPaperWidth_; }
    Extended DefPaperHeight() const { return defPaperHeight_; }
    TPrinterOrientation DefOrientation() const { return defOrientation_; }
    bool Initialized() const { return initialized_; }
    bool Printing() const { return printing_; }
    TrpPrinterCanvas* Canvas() const { return canvas_.get(); }
    // The device context the canvas draws on; none for the virtual printer.
    virtual HDC DC() const { return nullptr; }

protected:
    String name_, port_, title_, fileName_;
    TOwnedHandle<HANDLE, &ClosePrinter> spooler_;
    TPoint dpi_;
    Integer paper_ = 0;
    Extended paperWidth_ = 0, paperHeight_ = 0;
    Extended leftMargin_ = 0, topMargin_ = 0, rightMargin_ = 0, bottomMargin_ = 0;
    TPrinterOrientation orientation_ = poPortrait;
    Integer bin_ = -1;
    std::unique_ptr<TStringList> bins_, papers_;
    Integer defPaper_ = 0;
    Extended defPaperWidth_ = 0, defPaperHeight_ = 0;
    TPrinterOrientation defOrientation_ = poPortrait;
    bool initialized_ = false;
    bool printing_ = false;
    std::unique_ptr<TrpPrinterCanvas> canvas_;
};

// The code an item of Papers or Bins carries.
Integer PaperCode(TStringList* List, Integer Index);
// Index of the first paper with the code, or -1.
Integer PaperIndexByCode(TrpCustomPrinter* Printer, Integer Code);
// Code of the first paper of that name (case ignored); 256 when none.
Integer PaperCodeByName(TrpCustomPrinter* Printer, const String& Name);

// A printer the spooler knows.
class TrpPrinter : public TrpCustomPrinter {
    QV_CLASS(TrpPrinter, TrpCustomPrinter)
public:
    TrpPrinter(const String& AName, const String& APort);
    ~TrpPrinter() override;

    void Initialize() override;
    void AbortDocument() override;
    void BeginDocument() override;
    void BeginPage() override;
    void BeginRawDocument() override;
    void EndDocument() override;
    void EndPage() override;
    void EndRawDocument() override;
    void WriteRaw(const AnsiString& Text) override;
    void ApplyViewSettings(Integer APaper, Extended AWidth, Extended AHeight,
                           TPrinterOrientation AOrientation) override;
    void ApplyPrintSettings(Integer APaper, Extended AWidth, Extended AHeight, TPrinterOrientation AOrientation,
                            Integer ABin, Integer ADuplex) override;
    void ShowPropertiesDialog() override;
    HDC DC() const override { return dc_.Get(); }

    // The driver's settings; nullptr while the printer has none.
    const DEVMODEW* DevMode() const;

private:
    DEVMODEW* EditDevMode();
    // A device context while printing, else an information context.
    void RecreateContext();
    void ReadPageMetrics();
    void ReadPapersAndBins();
    void ApplyTableSize(Integer APaper, TPrinterOrientation AOrientation);
    [[noreturn]] void Fail(const String& Operation, Cardinal Error);

    std::vector<BYTE> devMode_;
    TOwnedDC dc_;
    bool rawPage_ = false;
};

// The printer of a machine without printers: fixed resolution, margins and the
// paper table, for laying out and previewing. Documents cannot be started on it.
class TrpVirtualPrinter : public TrpCustomPrinter {
    QV_CLASS(TrpVirtualPrinter, TrpCustomPrinter)
public:
    TrpVirtualPrinter(const String& AName, const String& APort) : TrpCustomPrinter(AName, APort) {}

    void Initialize() override;
    // As a spooled printer's, the end of a document lets go of the bin.
    void AbortDocument() override { bin_ = -1; }
    // Raise EPrinter with the text of "clNoPrinters".
    void BeginDocument() override;
    void BeginRawDocument() override;
    void BeginPage() override {}
    void EndDocument() override { bin_ = -1; }
    void EndPage() override {}
    void EndRawDocument() override {}
    void WriteRaw(const AnsiString&) override {}
    void ApplyViewSettings(Integer APaper, Extended AWidth, Extended AHeight,
                           TPrinterOrientation AOrientation) override;
    void ApplyPrintSettings(Integer APaper, Extended AWidth, Extended AHeight, TPrinterOrientation AOrientation,
                            Integer ABin, Integer ADuplex) override;
    void ShowPropertiesDialog() override {}
};

// The printers of the machine, one of them current.
class TrpPrinters : public TObject {
    QV_CLASS(TrpPrinters, TObject)
public:
    // Lists the spooler's printers and makes the default one current (the first
    // when there is no default or it is not listed); the virtual printer when
    // there are none.
    TrpPrinters();
    ~TrpPrinters() override;

    void Clear();
    void FillPrinters();
    Integer Count() const { return static_cast<Integer>(printers_.size()); }
    TrpCustomPrinter* Items(Integer Index) const;
    // The first printer of that name (case ignored), or -1.
    Integer IndexOf(const String& Name) const;
    Integer PrinterIndex() const { return printerIndex_; }
    // Makes a printer current and initialises it; -1 goes back to the default.
    void SetPrinterIndex(Integer Value);
    // The current printer: never nullptr once the list is filled.
    TrpCustomPrinter* Printer() const;
    // The name the system's profile gives as default printer; empty when none.
    String DefaultPrinterName() const;
    bool HasPhysicalPrinters() const { return hasPhysicalPrinters_; }
    // The names for display, in list order.
    TStringList* PrinterNames() const { return names_.get(); }

private:
    Integer DefaultIndex() const;

    bool hasPhysicalPrinters_ = false;
    std::unique_ptr<TStringList> names_;
    Integer printerIndex_ = -1;
    std::vector<std::unique_ptr<TrpCustomPrinter>> printers_;
};

// The process-wide list, made on first use and freed when the program ends.
TrpPrinters& PrinterList();

/*
 * Implements the printer canvas, the state printers share, the virtual printer and the
 * process-wide list. PrinterList() builds the list on first use: the spooler is enumerated, and
 * one printer is made current. Selecting a printer is what initialises it, so the others stay
 * unread until then. The canvas takes its context and resolution from its printer, which therefore
 * has to call ContextChanged whenever it replaces the context.
 */
#include "report/output/printers.h"

#include <utility>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/format.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"
#include "report/output/printer_codes.h"
#include "report/support/report_resources.h"

QV_DEFINE_CLASS(TrpPrinterCanvas) {}
QV_DEFINE_CLASS(TrpCustomPrinter) {}
QV_DEFINE_CLASS(TrpVirtualPrinter) {}
QV_DEFINE_CLASS(TrpPrinters) {}

namespace {

std::unique_ptr<TrpPrinters> printerList;

}  // namespace

// ---- canvas ----

void TrpPrinterCanvas::CreateHandle() {
    // Without a context, as on the virtual printer, the canvas simply stays without a handle.
    if (HDC dc = printer_->DC()) {
        AttachOwnHandle(dc);
        UpdateFont();
    }
}

void TrpPrinterCanvas::ContextChanged() {
    // Detaching does not delete the context, which belongs to the printer.
    DetachHandle();
    CreateHandle();
}

void TrpPrinterCanvas::Changing() {
    TCanvas::Changing();
    // A font assigned since the last call may carry another resolution, so it is checked again.
    UpdateFont();
}

void TrpPrinterCanvas::UpdateFont() {
    const Integer dpi = printer_->DPI().Y;
    if (dpi <= 0 || Font()->PixelsPerInch() == dpi) return;
    // The size is derived from the pixel height and the resolution, so it is read before the
    // resolution changes. A 10 point font at 96 dpi is about 13 pixels high; read at 600 dpi it
    // would pass for about 2 points.
    const Integer size = Font()->Size();
    Font()->SetPixelsPerInch(dpi);
    Font()->SetSize(size);
}

// ---- printers ----

TrpCustomPrinter::TrpCustomPrinter(const String& AName, const String& APort)
    : name_(AName),
      port_(APort),
      bins_(std::make_unique<TStringList>()),
      papers_(std::make_unique<TStringList>()),
      canvas_(std::make_unique<TrpPrinterCanvas>(this)) {
    // These entries must stay at index 0, since PaperCodeByName falls back to the first paper.
    bins_->AddObject(Resources().Get(L"prDefault"), CodeObject(kDefaultBin));
    papers_->AddObject(Resources().Get(L"prCustom"), CodeObject(kCustomPaper));
}

TrpCustomPrinter::~TrpCustomPrinter() = default;

void TrpVirtualPrinter::Initialize() {
    // A second run would append the whole paper table again.
    if (initialized_) return;
    dpi_ = TPoint(600, 600);
    defPaper_ = kPaperA4;
    defOrientation_ = poPortrait;
    defPaperWidth_ = 210;
    defPaperHeight_ = 297;
    for (const TPaperInfo& paper : PaperTable()) papers_->AddObject(paper.Name, CodeObject(paper.Typ));
    bin_ = -1;
    initialized_ = true;
}

// Printing on the substitute would print nothing and call it done.
void TrpVirtualPrinter::BeginDocument() { throw EPrinter(Resources().Get(L"clNoPrinters")); }

void TrpVirtualPrinter::BeginRawDocument() { throw EPrinter(Resources().Get(L"clNoPrinters")); }

void TrpVirtualPrinter::ApplyViewSettings(Integer APaper, Extended AWidth, Extended AHeight,
                                          TPrinterOrientation AOrientation) {
    Extended width = AWidth, height = AHeight;
    // A code missing from the table is treated as a custom paper of the caller's size. Code 9 in
    // landscape swaps 210 by 297 into 297 by 210, while a caller's size is never swapped.
    if (APaper != kCustomPaper && LookUpPaperSize(APaper, width, height)) {
        if (AOrientation == poLandscape) std::swap(width, height);
    } else {
        APaper = kCustomPaper;
        width = AWidth;
        height = AHeight;
    }
    paper_ = APaper;
    orientation_ = AOrientation;
    paperWidth_ = width;
    paperHeight_ = height;
    leftMargin_ = topMargin_ = rightMargin_ = bottomMargin_ = 5;
}

void TrpVirtualPrinter::ApplyPrintSettings(Integer APaper, Extended AWidth, Extended AHeight,
                                           TPrinterOrientation AOrientation, Integer ABin, Integer) {
    ApplyViewSettings(APaper, AWidth, AHeight, AOrientation);
    bin_ = ABin;
}

// ---- the list ----

TrpPrinters::TrpPrinters() : names_(std::make_unique<TStringList>()) {
    FillPrinters();
    if (!printers_.empty()) {
        hasPhysicalPrinters_ = true;
        SetPrinterIndex(DefaultIndex());
    } else {
        // Keeps the list non-empty, so there is a current printer even when the spooler lists
        // none.
        printers_.push_back(std::make_unique<TrpVirtualPrinter>(Resources().Get(L"prVirtual"), String()));
        names_->Add(printers_.back()->Name());
        hasPhysicalPrinters_ = false;
        SetPrinterIndex(0);
    }
}

TrpPrinters::~TrpPrinters() { Clear(); }

// Both lists are emptied together because one index serves both. Pointers obtained from Items or
// Printer are invalid afterwards.
void TrpPrinters::Clear() {
    printers_.clear();
    names_->Clear();
    printerIndex_ = -1;
}

void TrpPrinters::FillPrinters() {
    Clear();
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0, returned = 0;
    // Called without a buffer just to learn the size; needed stays 0 when there is nothing to
    // list.
    EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &returned);
    // The list may grow between the two calls: ask again with what it needs now.
    std::vector<BYTE> buffer;
    while (needed > 0) {
        buffer.assign(needed, 0);
        if (EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &returned)) break;
        // Only a buffer that has become too small is worth another round, with needed already
        // updated; other errors give an empty list.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            returned = 0;
            break;
        }
    }
    if (needed == 0) returned = 0;
    const auto* entries = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) {
        if (!entries[i].pPrinterName) continue;
        printers_.push_back(std::make_unique<TrpPrinter>(entries[i].pPrinterName, String()));
        names_->Add(entries[i].pPrinterName);
    }
}

// The printer returned may not be initialised yet, as SetPrinterIndex does that.
TrpCustomPrinter* TrpPrinters::Items(Integer Index) const {
    if (Index < 0 || Index >= Count()) throw EListError(Format(L"List index out of bounds (%d)", {Index}));
    return printers_[Index].get();
}

Integer TrpPrinters::IndexOf(const String& Name) const {
    for (Integer i = 0; i < Count(); ++i)
        if (AnsiSameText(printers_[i]->Name(), Name)) return i;
    return -1;
}

Integer TrpPrinters::DefaultIndex() const {
    const Integer index = IndexOf(DefaultPrinterName());
    // A default that is not listed gives 0, the first printer; an empty list gives -1.
    return index >= 0 || printers_.empty() ? index : 0;
}

void TrpPrinters::SetPrinterIndex(Integer Value) {
    if (Value == -1) Value = DefaultIndex();
    // After -1 has been resolved, an index still out of range leaves no printer current instead of
    // raising.
    if (Value < 0 || Value >= Count()) {
        printerIndex_ = -1;
        return;
    }
    printerIndex_ = Value;
    printers_[Value]->Initialize();
}

TrpCustomPrinter* TrpPrinters::Printer() const { return printerIndex_ >= 0 ? printers_[printerIndex_].get() : nullptr; }

String TrpPrinters::DefaultPrinterName() const {
    // "name,driver,port", of any length.
    std::vector<wchar_t> buffer(256);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetProfileStringW(L"windows", L"device", L"", buffer.data(), size);
        // A cut-off result has length size - 1: with 256 characters, 255 + 2 is not below 256, so
        // the buffer doubles to 512. Growth stops at 32768, where the text is taken as it is.
        if (length + 2 < size || size >= 32768) {
            const String device(buffer.data(), length);
            const size_t comma = device.find(L',');
            // "Office,winspool,Ne00:" gives "Office"; text without a comma gives an empty name.
            return comma == String::npos ? String() : device.substr(0, comma);
        }
        buffer.resize(size * 2);
    }
}

TrpPrinters& PrinterList() {
    if (!printerList) printerList = std::make_unique<TrpPrinters>();
    return *printerList;
}

namespace {

// Frees the printers with their contexts and spooler handles when the unit shuts down. A later
// call to PrinterList() would build a new list.
void StopPrinters() { printerList.reset(); }

}  // namespace

QV_UNIT(kUnitReport + 2, ReportPrinters, nullptr, StopPrinters);

// A printer the spooler knows: its driver settings (DEVMODE), its device or
// information context, documents and raw documents.
#include <cmath>
#include <utility>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/format.h"
#include "framework/rtl/os_error.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/screen.h"
#include "report/output/printer_codes.h"
#include "report/output/printers.h"

QV_DEFINE_CLASS(TrpPrinter) {}

namespace {

// The driver's lists come as arrays of codes and of fixed-width names; the
// count is asked first, so a driver with many entries fills no fixed buffer.
template <class Code>
void AppendCapabilities(TStringList* list, const String& device, WORD codesKind, WORD namesKind, size_t nameWidth,
                        const DEVMODEW* devMode, Integer skipped) {
    // Without an output buffer the call returns just the number of entries. Zero, or -1 on
    // failure, leaves the list with the entry it already has.
    const int count = DeviceCapabilitiesW(device.c_str(), nullptr, codesKind, nullptr, devMode);
    if (count <= 0) return;
    std::vector<Code> codes(count);
    if (DeviceCapabilitiesW(device.c_str(), nullptr, codesKind, reinterpret_cast<LPWSTR>(codes.data()), devMode) !=
        count)
        return;
    // Names lie in fields of nameWidth characters with no separators: three papers at width 64
    // take 3 * 64 = 192 characters, plus one spare null.
    std::vector<wchar_t> names(count * nameWidth + 1, L'\0');
    // Codes and names are paired by index, so a count that differs from the first one adds nothing
    // rather than risk mismatched pairs.
    if (DeviceCapabilitiesW(device.c_str(), nullptr, namesKind, names.data(), devMode) != count) return;
    for (int i = 0; i < count; ++i) {
        // The base constructor has already put this code first in the list under the program's own
        // name; adding the driver's entry would show it twice.
        if (codes[i] == skipped) continue;
        const wchar_t* name = names.data() + i * nameWidth;
        // A name that fills its whole field has no terminating null, so the length is capped at
        // the field width.
        list->AddObject(String(name, wcsnlen(name, nameWidth)), CodeObject(codes[i]));
    }
}

// The cast prevents integer division: 4961 dots at 600 dpi give 8.268 inches, about 210 mm.
Extended Millimetres(int dots, int dpi) { return dots / static_cast<Extended>(dpi) * 25.4; }

}  // namespace

TrpPrinter::TrpPrinter(const String& AName, const String& APort) : TrpCustomPrinter(AName, APort) {}

TrpPrinter::~TrpPrinter() {
    // The canvas belongs to the base class and outlives dc_. It lets go of its drawing objects
    // while the context still exists, and ContextChanged then finds no context, so the canvas
    // keeps no stale handle.
    canvas_->Refresh();
    dc_.Reset();
    canvas_->ContextChanged();
}

const DEVMODEW* TrpPrinter::DevMode() const {
    return devMode_.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devMode_.data());
}

// The pointer leads into devMode_, so edits persist from one call to the next and it holds only
// until that buffer is replaced. Null means Initialize never obtained the settings, and callers
// branch on that.
DEVMODEW* TrpPrinter::EditDevMode() {
    return devMode_.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devMode_.data());
}

// An Error of 0 leaves out the system's text. Callers that clean up first save GetLastError
// beforehand, because the cleanup may overwrite it.
void TrpPrinter::Fail(const String& Operation, Cardinal Error) {
    String text = Format(L"%s on the printer \"%s\" failed.", {Operation, name_});
    if (Error) text += L" " + SystemErrorText(Error);
    throw EPrinter(text);
}

// A printer that cannot be opened returns early with initialized_ still false, so the next
// selection tries again. The flag is set last, after the paper and bin lists were filled, which
// keeps them from being appended twice.
void TrpPrinter::Initialize() {
    if (initialized_) return;
    HANDLE opened = nullptr;
    String name = name_;
    if (!OpenPrinterW(name.data(), &opened, nullptr)) return;
    spooler_.Reset(opened);
    // A size of 0 asks how many bytes are needed. Drivers append private data to the public
    // structure, so sizeof(DEVMODEW) would be too small.
    const LONG size = DocumentPropertiesW(nullptr, spooler_, name.data(), nullptr, nullptr, 0);
    if (size <= 0) return;
    std::vector<BYTE> devMode(size, 0);
    if (DocumentPropertiesW(nullptr, spooler_, name.data(), reinterpret_cast<DEVMODEW*>(devMode.data()), nullptr,
                            DM_OUT_BUFFER) != IDOK)
        return;
    // Stored only once the driver has filled it, so a non-empty buffer is a usable one. This has
    // to precede RecreateContext, which creates the context from it.
    devMode_ = std::move(devMode);

    RecreateContext();
    ReadPageMetrics();
    const DEVMODEW* mode = DevMode();
    defPaper_ = mode->dmPaperSize;
    defPaperWidth_ = paperWidth_;
    defPaperHeight_ = paperHeight_;
    defOrientation_ = mode->dmOrientation == DMORIENT_PORTRAIT ? poPortrait : poLandscape;
    ReadPapersAndBins();
    bin_ = -1;
    initialized_ = true;
}

void TrpPrinter::ReadPapersAndBins() {
    // DeviceCapabilities returns paper names in fields of 64 characters and bin names in fields of
    // 24.
    AppendCapabilities<WORD>(papers_.get(), name_, DC_PAPERS, DC_PAPERNAMES, 64, DevMode(), kCustomPaper);
    AppendCapabilities<WORD>(bins_.get(), name_, DC_BINS, DC_BINNAMES, 24, DevMode(), kDefaultBin);
}

// The canvas is detached before the new context is made and attached after it. The kind of context
// follows printing_, so callers set that flag first. Creation can fail and leave dc_ empty, which
// ReadPageMetrics and BeginDocument test for.
void TrpPrinter::RecreateContext() {
    canvas_->Refresh();
    dc_.Reset();
    canvas_->ContextChanged();
    HDC dc = printing_ ? CreateDCW(nullptr, name_.c_str(), nullptr, DevMode())
                       : CreateICW(nullptr, name_.c_str(), nullptr, DevMode());
    dc_.Reset(dc);
    canvas_->ContextChanged();
}

void TrpPrinter::ReadPageMetrics() {
    HDC dc = dc_.Get();
    const int dpiX = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 0;
    const int dpiY = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    // Both values are divisors below, and both are 0 when there is no context.
    if (dpiX == 0 || dpiY == 0) throw EPrinter(L"Printer selected is not valid");
    dpi_ = TPoint(dpiX, dpiY);
    paperHeight_ = Millimetres(GetDeviceCaps(dc, PHYSICALHEIGHT), dpiY);
    paperWidth_ = Millimetres(GetDeviceCaps(dc, PHYSICALWIDTH), dpiX);
    leftMargin_ = Millimetres(GetDeviceCaps(dc, PHYSICALOFFSETX), dpiX);
    topMargin_ = Millimetres(GetDeviceCaps(dc, PHYSICALOFFSETY), dpiY);
    // What remains of the sheet after the left margin and the printable width: 210 mm of paper,
    // 200 mm printable and 5 mm on the left leave 5 mm.
    rightMargin_ = paperWidth_ - Millimetres(GetDeviceCaps(dc, HORZRES), dpiX) - leftMargin_;
    bottomMargin_ = paperHeight_ - Millimetres(GetDeviceCaps(dc, VERTRES), dpiY) - topMargin_;
    // Has to follow the assignment of dpi_, which the canvas reads to scale its font.
    canvas_->UpdateFont();
}

// ---- documents ----

void TrpPrinter::BeginDocument() {
    if (!dc_) Fail(L"Starting a document", 0);
    printing_ = true;
    // Each failure below leaves by an exception, and this guard then clears the flag and goes back
    // to an information context. It is dismissed only after StartDocW has succeeded.
    TScopeExit notPrinting([this] {
        printing_ = false;
        RecreateContext();
    });
    // The spooler may write the file only when the document ends, long after
    // the pages were sent: a file that cannot be made refuses the document now.
    if (!fileName_.empty()) {
        // CREATE_ALWAYS empties an existing file. The handle allows no sharing, so it has to be
        // closed by the end of this block, before StartDocW is given the same name.
        TKernelHandle file(
            CreateFileW(fileName_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) Fail(Format(L"Printing to the file \"%s\"", {fileName_}), GetLastError());
    }
    // printing_ is already true here, so this yields a device context; an information context
    // cannot print.
    RecreateContext();
    DOCINFOW info{};
    info.cbSize = sizeof(info);
    info.lpszDocName = title_.c_str();
    info.lpszOutput = fileName_.empty() ? nullptr : fileName_.c_str();
    if (!dc_ || StartDocW(dc_, &info) <= 0) Fail(L"Starting a document", GetLastError());
    notPrinting.Dismiss();
}

void TrpPrinter::BeginPage() {
    if (StartPage(dc_) <= 0) {
        // Saved before the abort, whose own calls may replace the error code.
        const DWORD error = GetLastError();
        AbortDocument();
        Fail(L"Starting a page", error);
    }
    canvas_->Refresh();
}

void TrpPrinter::EndPage() {
    canvas_->Refresh();
    if (::EndPage(dc_) <= 0) {
        const DWORD error = GetLastError();
        AbortDocument();
        Fail(L"Ending a page", error);
    }
}

void TrpPrinter::EndDocument() {
    canvas_->Refresh();
    // With no document running the result counts as success, so a call after AbortDocument raises
    // nothing.
    const int ended = printing_ && dc_ ? EndDoc(dc_) : 1;
    const DWORD error = GetLastError();
    printing_ = false;
    RecreateContext();
    bin_ = -1;
    // Raised last, once the flag, the context and the bin are reset, so the printer can take
    // another document after a failure.
    if (ended <= 0) Fail(L"Ending a document", error);
}

// Raises nothing about the abort itself, so BeginPage and EndPage can call it and then report
// their own error. Clearing bin_ drops the source picked in the properties dialog.
void TrpPrinter::AbortDocument() {
    canvas_->Refresh();
    if (printing_ && dc_) AbortDoc(dc_);
    printing_ = false;
    RecreateContext();
    bin_ = -1;
}

// Raw documents go through the spooler handle instead of the device context, so printing_ stays as
// it is and the driver draws nothing.
void TrpPrinter::BeginRawDocument() {
    if (!spooler_) Fail(L"Starting a document", 0);
    RecreateContext();
    DOC_INFO_1W info{};
    info.pDocName = title_.data();
    info.pDatatype = const_cast<wchar_t*>(L"RAW");
    if (!StartDocPrinterW(spooler_, 1, reinterpret_cast<BYTE*>(&info))) Fail(L"Starting a document", GetLastError());
    if (!StartPagePrinter(spooler_)) {
        const DWORD error = GetLastError();
        // The document is already open at the spooler, so it is closed before the failure is
        // reported.
        EndDocPrinter(spooler_);
        Fail(L"Starting a page", error);
    }
    rawPage_ = true;
}

void TrpPrinter::WriteRaw(const AnsiString& Text) {
    if (Text.empty()) return;
    DWORD written = 0;
    // A write that succeeds but takes fewer bytes than given counts as a failure too.
    if (!WritePrinter(spooler_, const_cast<char*>(Text.data()), static_cast<DWORD>(Text.size()), &written) ||
        written != Text.size())
        Fail(L"Writing", GetLastError());
}

void TrpPrinter::EndRawDocument() {
    const bool pageEnded = !rawPage_ || EndPagePrinter(spooler_);
    const DWORD error = GetLastError();
    rawPage_ = false;
    // The document is closed even when ending the page failed, and a failure here is reported
    // ahead of the page's.
    if (!EndDocPrinter(spooler_)) Fail(L"Ending a document", GetLastError());
    if (!pageEnded) Fail(L"Ending a page", error);
}

// ---- settings ----

void TrpPrinter::ApplyViewSettings(Integer APaper, Extended AWidth, Extended AHeight,
                                   TPrinterOrientation AOrientation) {
    if (APaper == kCustomPaper) {
        // Laid out on A4's margins, at the caller's size.
        ApplyViewSettings(kPaperA4, AWidth, AHeight, AOrientation);
        // The inner call has set A4 in the driver's settings and read its margins; only the size
        // is replaced here. The caller's width and height are used as given, with no swap for
        // landscape.
        paperWidth_ = AWidth;
        paperHeight_ = AHeight;
    } else if (DEVMODEW* mode = EditDevMode()) {
        // Assigned, not added to, so fields marked by an earlier ApplyPrintSettings, such as a
        // custom length, no longer count.
        mode->dmFields = DM_ORIENTATION | DM_PAPERSIZE;
        mode->dmPaperSize = static_cast<short>(APaper);
        mode->dmOrientation = AOrientation == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        RecreateContext();
        ReadPageMetrics();
    } else {
        ApplyTableSize(APaper, AOrientation);
    }
    paper_ = APaper;
    orientation_ = AOrientation;
}

// A printer whose driver could not be reached still lays pages out at the
// table's size, without margins; printing on it is refused.
void TrpPrinter::ApplyTableSize(Integer APaper, TPrinterOrientation AOrientation) {
    Extended width = 0, height = 0;
    // An unknown code keeps the previous size and margins.
    if (!LookUpPaperSize(APaper, width, height)) return;
    if (AOrientation == poLandscape) std::swap(width, height);
    paperWidth_ = width;
    paperHeight_ = height;
    leftMargin_ = topMargin_ = rightMargin_ = bottomMargin_ = 0;
}

void TrpPrinter::ApplyPrintSettings(Integer APaper, Extended AWidth, Extended AHeight, TPrinterOrientation AOrientation,
                                    Integer ABin, Integer ADuplex) {
    DEVMODEW* mode = EditDevMode();
    if (!mode) {
        ApplyViewSettings(APaper, AWidth, AHeight, AOrientation);
        return;
    }
    // Added to the fields already marked, so the driver's other settings stay in force.
    mode->dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE;
    if (ADuplex != 1) mode->dmFields |= DM_DUPLEX;
    if (APaper == kCustomPaper) {
        mode->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
        // DEVMODE counts in tenths of a millimetre, so 148.5 mm becomes 1485. Rounding keeps a
        // product that falls just short of a whole number from losing a unit.
        mode->dmPaperLength = static_cast<short>(std::lround(AHeight * 10));
        mode->dmPaperWidth = static_cast<short>(std::lround(AWidth * 10));
    } else {
        // Wipes the size left by an earlier custom page, whose field bits are not removed by the
        // additions above.
        mode->dmPaperLength = 0;
        mode->dmPaperWidth = 0;
    }
    mode->dmPaperSize = static_cast<short>(APaper);
    mode->dmOrientation = AOrientation == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // The print loop makes the copies, page by page.
    mode->dmCopies = 1;
    // A source picked in the properties dialog wins over the page's own until the document ends.
    // The automatic source then leaves the driver's value untouched.
    if (bin_ != -1) ABin = bin_;
    if (ABin != kDefaultBin) mode->dmDefaultSource = static_cast<short>(ABin);
    // Modes 2 and 3 equal DMDUP_VERTICAL and DMDUP_HORIZONTAL and are copied as they are; 4 has to
    // be mapped, and 1 changes nothing.
    if (ADuplex == 4)
        mode->dmDuplex = DMDUP_SIMPLEX;
    else if (ADuplex == 2 || ADuplex == 3)
        mode->dmDuplex = static_cast<short>(ADuplex);

    canvas_->Refresh();
    // ResetDCW changes the settings of the existing context, so a document can mix paper sizes and
    // orientations. It must run between pages, not inside one.
    if (dc_ && !ResetDCW(dc_, mode)) Fail(L"Changing the page settings", GetLastError());
    canvas_->ContextChanged();
    ReadPageMetrics();
    paper_ = APaper;
    orientation_ = AOrientation;
}

void TrpPrinter::ShowPropertiesDialog() {
    DEVMODEW* mode = EditDevMode();
    if (!mode) return;
    TCustomForm* form = Screen ? Screen->ActiveForm() : nullptr;
    String name = name_;
    // The same buffer goes in and out, so confirmed changes land directly in devMode_. Rebuilding
    // the context then puts them into effect.
    if (DocumentPropertiesW(form ? form->Handle() : nullptr, spooler_, name.data(), mode, mode,
                            DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT) == IDOK) {
        bin_ = mode->dmDefaultSource;
        RecreateContext();
    }
}

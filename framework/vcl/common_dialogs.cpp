// The system's common dialogs as components.
#include "framework/vcl/dialogs.h"

#include <commdlg.h>

#include <vector>

#include "framework/rtl/handles.h"
#include "framework/rtl/units.h"
#include "framework/vcl/application.h"

// Without an application object the calling thread's active window owns the dialog. That may be
// null, which leaves the dialog without an owner.
HWND TCommonDialog::OwnerWindow() { return Application ? Application->DialogOwner() : GetActiveWindow(); }

void TCommonDialog::DoShow() {
    if (OnShow.Assigned()) OnShow(this);
}

void TCommonDialog::DoClose() {
    if (OnClose.Assigned()) OnClose(this);
}

// --- Open and save -----------------------------------------------------------

TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner), files_(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

// Open and save share DoExecute; the flag passed decides nothing but which system function is
// called.
bool TOpenDialog::Execute() { return DoExecute(false); }

bool TSaveDialog::Execute() { return DoExecute(true); }

// Copies the properties into the system's structure, runs the dialog and copies the outcome back.
// When the dialog is cancelled or fails, the method returns before the copying back, so FileName,
// Files, FilterIndex and Options keep their values.
bool TOpenDialog::DoExecute(bool Save) {
    // "Desc|*.a|Desc|*.b" becomes "Desc\0*.a\0Desc\0*.b\0\0".
    String filter = filter_;
    for (wchar_t& ch : filter)
        if (ch == L'|') ch = L'\0';
    // One null ends the last pattern and the second ends the list. Without the pair the system
    // would read on past the text.
    filter.append(2, L'\0');
    // The system wants the extension alone.
    String extension = defaultExt_;
    while (!extension.empty() && (extension[0] == L'*' || extension[0] == L'.')) extension.erase(0, 1);

    // The buffer carries the initial name in and the result out. With multiple selection the
    // folder and the chosen names have to fit into it together, hence 32768 characters instead of
    // 1040.
    std::vector<wchar_t> buffer(options_.Contains(ofAllowMultiSelect) ? 32768 : MAX_PATH * 4, L'\0');
    // copy adds no terminator, so at most size - 1 characters are taken and the zero filling of
    // the vector ends the string. A longer name is cut.
    fileName_.copy(buffer.data(), std::min(fileName_.size(), buffer.size() - 1));

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = OwnerWindow();
    // The test is on filter_, because the local copy has had nulls appended and is not empty even
    // when no filter was set.
    ofn.lpstrFilter = filter_.empty() ? nullptr : filter.c_str();
    // The system counts filters from 1, so negative values are raised to 0 before the cast; -1
    // would otherwise turn into a huge unsigned index.
    ofn.nFilterIndex = static_cast<DWORD>(std::max<Integer>(filterIndex_, 0));
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrInitialDir = initialDir_.empty() ? nullptr : initialDir_.c_str();
    ofn.lpstrTitle = title_.empty() ? nullptr : title_.c_str();
    // By now "*.txt" has been cut down to "txt". A null pointer tells the system to append nothing
    // to a name typed without an extension.
    ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    struct Flag {
        TOpenOption option;
        DWORD flag;
    };
    // Options that map straight to a system flag. ofOldStyleDialog has no entry because its
    // meaning is inverted, and it is handled after the loop.
    static constexpr Flag kFlags[] = {
        {ofReadOnly, OFN_READONLY},
        {ofOverwritePrompt, OFN_OVERWRITEPROMPT},
        {ofHideReadOnly, OFN_HIDEREADONLY},
        {ofNoChangeDir, OFN_NOCHANGEDIR},
        {ofShowHelp, OFN_SHOWHELP},
        {ofNoValidate, OFN_NOVALIDATE},
        {ofAllowMultiSelect, OFN_ALLOWMULTISELECT},
        {ofPathMustExist, OFN_PATHMUSTEXIST},
        {ofFileMustExist, OFN_FILEMUSTEXIST},
        {ofCreatePrompt, OFN_CREATEPROMPT},
        {ofShareAware, OFN_SHAREAWARE},
        {ofNoReadOnlyReturn, OFN_NOREADONLYRETURN},
        {ofNoTestFileCreate, OFN_NOTESTFILECREATE},
        {ofNoNetworkButton, OFN_NONETWORKBUTTON},
        {ofNoLongNames, OFN_NOLONGNAMES},
        {ofNoDereferenceLinks, OFN_NODEREFERENCELINKS},
        {ofEnableIncludeNotify, OFN_ENABLEINCLUDENOTIFY},
        {ofEnableSizing, OFN_ENABLESIZING},
    };
    for (const Flag& f : kFlags)
        if (options_.Contains(f.option)) ofn.Flags |= f.flag;
    // The explorer style is the normal case, so the flag is set when the option is absent.
    if (!options_.Contains(ofOldStyleDialog)) ofn.Flags |= OFN_EXPLORER;

    // The structure points into the local strings and the buffer, so these must stay alive and
    // unmodified until Run returns. A FALSE result covers both cancelling and an error.
    const bool accepted = Run([&] { return (Save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn)) != FALSE; });
    if (!accepted) return false;

    // These two options report something about the result, so they are cleared first and then set
    // from the returned flags. Otherwise a value from an earlier run would remain.
    options_ -= TOpenOptions{ofReadOnly, ofExtensionDifferent};
    if (ofn.Flags & OFN_READONLY) options_ += ofReadOnly;
    if (ofn.Flags & OFN_EXTENSIONDIFFERENT) options_ += ofExtensionDifferent;
    filterIndex_ = static_cast<Integer>(ofn.nFilterIndex);
    files_->Clear();
    // Several files: the folder, then the names, each ended by a null.
    const wchar_t* p = buffer.data();
    // One file comes back as a full path followed by an empty string. Several come back as
    // "C:\Docs", "a.txt", "b.txt" and an empty string, which gives C:\Docs\a.txt and
    // C:\Docs\b.txt.
    const String first = p;
    p += first.size() + 1;
    // A second string right after the first one tells several files from one, since multiple
    // selection may be allowed and still yield a single full path.
    if (options_.Contains(ofAllowMultiSelect) && *p) {
        String folder = first;
        // A root folder such as "C:\" already ends in a backslash and must not get another.
        if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
        for (; *p; p += wcslen(p) + 1) files_->Add(folder + p);
        // FileName is the first entry of Files, in both branches.
        fileName_ = files_->Strings(0);
    } else {
        fileName_ = first;
        files_->Add(first);
    }
    return true;
}

// --- Colour ------------------------------------------------------------------

TColorDialog::TColorDialog(TComponent* AOwner)
    : TCommonDialog(AOwner), customColors_(std::make_unique<TStringList>()) {}

TColorDialog::~TColorDialog() = default;

// Custom colours are kept as text lines from "ColorA=" to "ColorP=", one for each of the sixteen
// slots. They are parsed into an array for the system and written back as text when the user
// accepts.
bool TColorDialog::Execute() {
    COLORREF custom[16];
    for (int i = 0; i < 16; ++i) {
        // White is the fallback for a slot whose line is missing or cannot be parsed.
        custom[i] = RGB(255, 255, 255);
        const String name = String(L"Color") + static_cast<wchar_t>(L'A' + i);
        const Integer index = customColors_->IndexOfName(name);
        if (index < 0) continue;
        // Skips the name and the equals sign: "ColorA=0000FF" gives "0000FF", which is red in
        // COLORREF order.
        const String value = customColors_->Strings(index).substr(name.size() + 1);
        try {
            // stoul throws when there are no hexadecimal digits or the number is too large. The
            // assignment is then not reached, so the slot stays white and the remaining slots are
            // still read.
            custom[i] = static_cast<COLORREF>(std::stoul(value, nullptr, 16));
        } catch (const std::exception&) {
        }
    }
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof(cc);
    cc.hwndOwner = OwnerWindow();
    // The dialog works with plain RGB, so a system colour is resolved first. Accepting stores that
    // plain value: clBtnFace becomes the fixed colour it had at that moment.
    cc.rgbResult = ColorToRGB(color_);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT;
    if (options_.Contains(cdFullOpen)) cc.Flags |= CC_FULLOPEN;
    if (options_.Contains(cdPreventFullOpen)) cc.Flags |= CC_PREVENTFULLOPEN;
    if (options_.Contains(cdShowHelp)) cc.Flags |= CC_SHOWHELP;
    if (options_.Contains(cdSolidColor)) cc.Flags |= CC_SOLIDCOLOR;
    if (options_.Contains(cdAnyColor)) cc.Flags |= CC_ANYCOLOR;
    const bool accepted = Run([&] { return ChooseColorW(&cc) != FALSE; });
    // The system edits the local array, so leaving here also drops custom colours changed in a
    // cancelled dialog.
    if (!accepted) return false;
    color_ = static_cast<TColor>(cc.rgbResult);
    // The list is rebuilt in full with sixteen lines, so other lines it held are lost.
    customColors_->Clear();
    for (int i = 0; i < 16; ++i) {
        wchar_t hex[16];
        // Six digits with leading zeros, in the same byte order that the parsing above expects.
        swprintf(hex, 16, L"%06X", static_cast<unsigned>(custom[i]));
        customColors_->Add(String(L"Color") + static_cast<wchar_t>(L'A' + i) + L"=" + hex);
    }
    return true;
}

// --- Font --------------------------------------------------------------------

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), font_(std::make_unique<TFont>()) {}

TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute() {
    LOGFONTW lf{};
    // Describes the current font in lf, which CF_INITTOLOGFONTSTRUCT makes the initial selection.
    // The dialog writes the user's choice into the same structure.
    GetObjectW(font_->Handle(), sizeof(lf), &lf);
    CHOOSEFONTW cf{};
    cf.lStructSize = sizeof(cf);
    cf.hwndOwner = OwnerWindow();
    cf.lpLogFont = &lf;
    cf.rgbColors = ColorToRGB(font_->Color());
    cf.Flags = CF_INITTOLOGFONTSTRUCT;
    switch (device_) {
    case fdScreen: cf.Flags |= CF_SCREENFONTS; break;
    case fdPrinter: cf.Flags |= CF_PRINTERFONTS; break;
    case fdBoth: cf.Flags |= CF_BOTH; break;
    }
    struct Flag {
        TFontDialogOption option;
        DWORD flag;
    };
    static constexpr Flag kFlags[] = {
        {fdAnsiOnly, CF_SCRIPTSONLY},
        {fdTrueTypeOnly, CF_TTONLY},
        {fdEffects, CF_EFFECTS},
        {fdFixedPitchOnly, CF_FIXEDPITCHONLY},
        {fdForceFontExist, CF_FORCEFONTEXIST},
        {fdNoFaceSel, CF_NOFACESEL},
        {fdNoOEMFonts, CF_NOOEMFONTS},
        {fdNoSimulations, CF_NOSIMULATIONS},
        {fdNoSizeSel, CF_NOSIZESEL},
        {fdNoStyleSel, CF_NOSTYLESEL},
        {fdNoVectorFonts, CF_NOVECTORFONTS},
        {fdShowHelp, CF_SHOWHELP},
        {fdWysiwyg, CF_WYSIWYG},
        {fdScalableOnly, CF_SCALABLEONLY},
        {fdApplyButton, CF_APPLY},
    };
    for (const Flag& f : kFlags)
        if (options_.Contains(f.option)) cf.Flags |= f.flag;
    // The system looks at the two sizes only when CF_LIMITSIZE is set. With both at zero the flag
    // stays off and sizes are not limited.
    if (minFontSize_ > 0 || maxFontSize_ > 0) {
        cf.Flags |= CF_LIMITSIZE;
        cf.nSizeMin = minFontSize_;
        cf.nSizeMax = maxFontSize_;
    }
    const bool accepted = Run([&] { return ChooseFontW(&cf) != FALSE; });
    if (!accepted) return false;
    const TColor color = static_cast<TColor>(cf.rgbColors);
    // lf now holds the choice, and a new GDI font is created from it. A LOGFONT has no colour, so
    // the colour is set in a separate step.
    font_->SetHandle(CreateFontIndirectW(&lf));
    font_->SetColor(color);
    return true;
}

// --- Printing ----------------------------------------------------------------

bool TPrintDialog::Execute() {
    PRINTDLGW pd{};
    pd.lStructSize = sizeof(pd);
    pd.hwndOwner = OwnerWindow();
    // Clamping comes before the narrowing to 16 bits: 0 becomes 1 and 70000 becomes 65535, whereas
    // a bare cast would turn 65536 into 0.
    pd.nCopies = static_cast<WORD>(std::clamp<Integer>(copies_, 1, 0xFFFF));
    pd.nFromPage = static_cast<WORD>(fromPage_);
    pd.nToPage = static_cast<WORD>(toPage_);
    pd.nMinPage = static_cast<WORD>(minPage_);
    pd.nMaxPage = static_cast<WORD>(maxPage_);
    pd.Flags = PD_USEDEVMODECOPIESANDCOLLATE;
    if (collate_) pd.Flags |= PD_COLLATE;
    if (printToFile_) pd.Flags |= PD_PRINTTOFILE;
    // prAllPages needs no line here, because the system's flag for it is zero.
    if (printRange_ == prSelection) pd.Flags |= PD_SELECTION;
    if (printRange_ == prPageNums) pd.Flags |= PD_PAGENUMS;
    // The system offers these parts unless told not to, while the options name what to offer, so
    // the tests are negated. With the default empty set, the print-to-file box is hidden, page
    // range and selection are disabled and the warning is suppressed.
    if (!options_.Contains(poPrintToFile)) pd.Flags |= PD_HIDEPRINTTOFILE;
    if (!options_.Contains(poPageNums)) pd.Flags |= PD_NOPAGENUMS;
    if (!options_.Contains(poSelection)) pd.Flags |= PD_NOSELECTION;
    if (!options_.Contains(poWarning)) pd.Flags |= PD_NOWARNING;
    if (options_.Contains(poHelp)) pd.Flags |= PD_SHOWHELP;
    if (options_.Contains(poDisablePrintToFile)) pd.Flags |= PD_DISABLEPRINTTOFILE;
    const bool accepted = Run([&] { return PrintDlgW(&pd) != FALSE; });
    // The device data the dialog allocated; this dialog does not keep it.
    const TGlobalMemory devMode(pd.hDevMode), devNames(pd.hDevNames);
    if (accepted) {
        copies_ = pd.nCopies;
        collate_ = (pd.Flags & PD_COLLATE) != 0;
        printToFile_ = (pd.Flags & PD_PRINTTOFILE) != 0;
        fromPage_ = pd.nFromPage;
        toPage_ = pd.nToPage;
        // Selection is tested before page numbers, and neither flag means all pages.
        printRange_ = (pd.Flags & PD_SELECTION) ? prSelection : (pd.Flags & PD_PAGENUMS) ? prPageNums : prAllPages;
    }
    return accepted;
}

bool TPrinterSetupDialog::Execute() {
    PRINTDLGW pd{};
    pd.lStructSize = sizeof(pd);
    pd.hwndOwner = OwnerWindow();
    // This flag makes PrintDlgW show the printer setup dialog instead of the print dialog.
    pd.Flags = PD_PRINTSETUP;
    const bool accepted = Run([&] { return PrintDlgW(&pd) != FALSE; });
    return accepted;
}

QV_DEFINE_CLASS(TCommonDialog) {
    // An event is a plain field, so the same member pointer serves for reading and for writing.
    c.Property(L"OnClose", &TCommonDialog::OnClose, &TCommonDialog::OnClose);
    c.Property(L"OnShow", &TCommonDialog::OnShow, &TCommonDialog::OnShow);
}

QV_DEFINE_CLASS(TOpenDialog) {
    c.Property(L"DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
    c.Property(L"FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
    c.Property(L"Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
    // The default of 1 is the first filter, as the system counts from 1.
    c.Property(L"FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
    c.Property(L"InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
    c.Property(L"Options", &TOpenDialog::Options, &TOpenDialog::SetOptions)
        .Default(TOpenOptions{ofHideReadOnly, ofEnableSizing});
    c.Property(L"Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
}

QV_DEFINE_CLASS(TSaveDialog) {}

QV_DEFINE_CLASS(TColorDialog) {
    // TColor is just another name for Integer, so the type is given explicitly; without it the
    // property could not be told from an ordinary number.
    c.Property(L"Color", &TColorDialog::Color, &TColorDialog::SetColor).Type(TypeInfoTColor()).Default(clBlack);
    c.Property(L"CustomColors", &TColorDialog::CustomColors, &TColorDialog::SetCustomColors);
    c.Property(L"Options", &TColorDialog::Options, &TColorDialog::SetOptions).Default(TColorDialogOptions{});
}

QV_DEFINE_CLASS(TFontDialog) {
    c.Property(L"Device", &TFontDialog::Device, &TFontDialog::SetDevice).Default(fdScreen);
    c.Property(L"Font", &TFontDialog::Font, &TFontDialog::SetFont);
    c.Property(L"MaxFontSize", &TFontDialog::MaxFontSize, &TFontDialog::SetMaxFontSize).Default(0);
    c.Property(L"MinFontSize", &TFontDialog::MinFontSize, &TFontDialog::SetMinFontSize).Default(0);
    c.Property(L"Options", &TFontDialog::Options, &TFontDialog::SetOptions).Default(TFontDialogOptions{fdEffects});
}

QV_DEFINE_CLASS(TPrintDialog) {
    c.Property(L"Collate", &TPrintDialog::Collate, &TPrintDialog::SetCollate).Default(false);
    c.Property(L"Copies", &TPrintDialog::Copies, &TPrintDialog::SetCopies).Default(1);
    c.Property(L"FromPage", &TPrintDialog::FromPage, &TPrintDialog::SetFromPage).Default(0);
    c.Property(L"MaxPage", &TPrintDialog::MaxPage, &TPrintDialog::SetMaxPage).Default(0);
    c.Property(L"MinPage", &TPrintDialog::MinPage, &TPrintDialog::SetMinPage).Default(0);
    c.Property(L"Options", &TPrintDialog::Options, &TPrintDialog::SetOptions).Default(TPrintDialogOptions{});
    c.Property(L"PrintRange", &TPrintDialog::PrintRange, &TPrintDialog::SetPrintRange).Default(prAllPages);
    c.Property(L"PrintToFile", &TPrintDialog::PrintToFile, &TPrintDialog::SetPrintToFile).Default(false);
    c.Property(L"ToPage", &TPrintDialog::ToPage, &TPrintDialog::SetToPage).Default(0);
}

QV_DEFINE_CLASS(TPrinterSetupDialog) {}

// Form files name these classes without code naming them.
static void StartDialogClasses() {
    // The list is kept by hand, so a new dialog class that form files may name needs an entry
    // here.
    RegisterClasses({TOpenDialog::StaticClass(), TSaveDialog::StaticClass(), TColorDialog::StaticClass(),
                     TFontDialog::StaticClass(), TPrintDialog::StaticClass(), TPrinterSetupDialog::StaticClass()});
}

QV_UNIT(kUnitVcl + 230, VclDialogClasses, StartDialogClasses, nullptr);

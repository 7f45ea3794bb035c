/*
 * Makes the host's common dialogs, message boxes and input boxes callable from scripts. The
 * constructor declares the option types, classes and functions to the script engine and ties each
 * callable to one shared callback, CallMethod. At run time that callback tells the calls apart by
 * class and upper-case name, fetches the arguments by position, runs the host dialog and returns
 * its result. Registration puts the module in the list of script modules.
 */
#include "script/modules/dialogs_module.h"

#include "framework/rtl/class_builder.h"
#include "framework/rtl/units.h"
#include "framework/vcl/dialogs.h"
#include "script/modules/module_support.h"

namespace script_dialogs {

QV_DEFINE_CLASS(TFunctions) {}

using namespace script_modules;

TFunctions::TFunctions(TscScript* AScript) : TscRTTIModule(AScript) {
    TscScript* s = Script;
    const TscMethodCallback m(this, &TFunctions::CallMethod);

    s->AddEnumSet(L"TOpenOptions",
                  L"ofReadOnly, ofOverwritePrompt, ofHideReadOnly,ofNoChangeDir, ofShowHelp, ofNoValidate, "
                  L"ofAllowMultiSelect,ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,"
                  L"ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton,ofNoLongNames, "
                  L"ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify,ofEnableSizing");
    s->AddEnumSet(L"TColorDialogOptions", L"cdFullOpen, cdPreventFullOpen, cdShowHelp,cdSolidColor, cdAnyColor");
    s->AddEnumSet(L"TFontDialogOptions",
                  L"fdAnsiOnly, fdTrueTypeOnly, fdEffects,fdFixedPitchOnly, fdForceFontExist, fdNoFaceSel, "
                  L"fdNoOEMFonts,fdNoSimulations, fdNoSizeSel, fdNoStyleSel,  fdNoVectorFonts,fdShowHelp, "
                  L"fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton");
    s->AddEnumSet(L"TPrintDialogOptions",
                  L"poPrintToFile, poPageNums, poSelection,poWarning, poHelp, poDisablePrintToFile");
    s->AddEnumSet(L"TMsgDlgButtons",
                  L"mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp");
    s->AddEnum(L"TFileEditStyle", L"fsEdit, fsComboBox");
    s->AddEnum(L"TFontDialogDevice", L"fdScreen, fdPrinter, fdBoth");
    s->AddEnum(L"TPrintRange", L"prAllPages, prSelection, prPageNums");
    // The position of a name gives its number, mtWarning 0 to mtCustom 4. CallMethod casts that
    // number straight to the host's TMsgDlgType, so both lists must keep the same order.
    s->AddEnum(L"TMsgDlgType", L"mtWarning, mtError, mtInformation, mtConfirmation, mtCustom");

    // Execute is declared once, on the common ancestor. The dialogs in the loop below name
    // TCommonDialog as their parent, so it is registered ahead of them.
    s->AddClass(TCommonDialog::StaticClass(), L"TComponent")->AddMethod(L"function Execute: Boolean", m);
    for (TClass dialog :
         {TOpenDialog::StaticClass(), TSaveDialog::StaticClass(), TColorDialog::StaticClass(),
          TFontDialog::StaticClass(), TPrintDialog::StaticClass(), TPrinterSetupDialog::StaticClass()}) {
        s->AddClass(dialog, L"TCommonDialog");
    }

    // CallMethod reads these parameters by index: Msg 0, DlgType 1, Buttons 2, HelpCtx 3. A change
    // of order here needs the same change there.
    s->AddMethod(
        L"function MessageDlg(Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; "
        L"HelpCtx: Longint): Integer",
        L"ctOther", String(), m);
    s->AddMethod(L"function InputBox(ACaption, APrompt, ADefault: string): string", L"ctOther", String(), m);
    s->AddMethod(L"function InputQuery(ACaption, APrompt: string; var Value: string): Boolean", L"ctOther", String(),
                 m);
}

Variant TFunctions::CallMethod(TObject* Instance, TClass ClassType, const String& MethodName, TscMethodHelper* Caller) {
    const String& name = MethodName;
    if (ClassType == TCommonDialog::StaticClass()) {
        if (name != L"EXECUTE") return 0;
        if (!Instance) throw EscRuntimeError(L"Method of class TCommonDialog called on nil");
        return static_cast<TCommonDialog*>(Instance)->Execute();
    }
    // The functions declared without a class arrive with a null ClassType, so a class that gets
    // this far has no method here.
    if (ClassType) return 0;
    if (name == L"MESSAGEDLG") {
        const Integer type = IntArg(Caller, 1);
        // Checked before the cast below, because a script can pass a number outside the
        // enumeration; 5 raises an error.
        if (type < mtWarning || type > mtCustom)
            throw EscRuntimeError(L"Invalid message type " + std::to_wstring(type));
        // Bit n of Buttons stands for the n-th button name.
        const auto buttons = TMsgDlgButtons::FromBits(static_cast<std::uint32_t>(IntArg(Caller, 2)) & 0x7FF);
        return MessageDlg(StrArg(Caller, 0), static_cast<TMsgDlgType>(type), buttons, IntArg(Caller, 3));
    }
    if (name == L"INPUTBOX") return InputBox(StrArg(Caller, 0), StrArg(Caller, 1), StrArg(Caller, 2));
    if (name == L"INPUTQUERY") {
        String value = StrArg(Caller, 2);
        const bool accepted = InputQuery(StrArg(Caller, 0), StrArg(Caller, 1), value);
        // Value is a var parameter, so the local copy is written back to the script, whether or
        // not the user accepted.
        Caller->SetParam(2, value);
        return accepted;
    }
    return 0;
}

namespace {

void RegisterDialogsModule() {
    // The list can be null, in which case nothing is registered.
    if (std::vector<TscRTTIModuleClass>* modules = RTTIModuleList()) {
        modules->push_back(TscRTTIModuleClass::Of<TFunctions>());
    }
}

}  // namespace

// After the report engine's classes when that module is linked, else after the forms.
QV_UNIT_AFTER(kUnitScript + 5, ScriptDialogsModule, ReportClassesModule, RegisterDialogsModule, nullptr);

}  // namespace script_dialogs

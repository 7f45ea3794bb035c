/*
 * Exposes the host's controls, forms and application object to scripts. The constructor declares
 * constants and types first, then the classes from ancestor to descendant with their methods,
 * properties and events. Method calls and indexed properties come back through CallMethod, plain
 * properties through ReadProperty and WriteProperty; these pick the code by the declaring class
 * and the upper-case member name. Events take another path: each is tied to a bridge class from
 * event_bridge.h that matches its signature.
 */
#include "script/modules/forms_module.h"

#include "framework/rtl/class_builder.h"
#include "framework/rtl/units.h"
#include "framework/vcl/application.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/scroll_box.h"
#include "framework/vcl/std_controls.h"
#include "script/modules/event_bridge.h"
#include "script/modules/module_support.h"

namespace script_forms {

QV_DEFINE_CLASS(TFunctions) {}

using namespace script_modules;

TFunctions::TFunctions(TscScript* AScript) : TscRTTIModule(AScript) {
    TscScript* s = Script;
    // These three callbacks are shared by the registrations below, so a new member needs both its
    // declaration here and a matching branch in the function it is tied to.
    const TscMethodCallback m(this, &TFunctions::CallMethod);
    const TscPropertyGetter get(this, &TFunctions::ReadProperty);
    const TscPropertySetter set(this, &TFunctions::WriteProperty);

    // Scripts see these as plain integers that pass to and from the host unconverted. ShowModal,
    // for instance, returns the form's own result, which a script compares with mrOk, 1. The
    // values must therefore equal the host's. Two names may share a number, as crSize and
    // crSizeAll do with -22.
    const std::pair<const wchar_t*, Integer> constants[] = {
        {L"mrNone", 0},       {L"mrOk", 1},        {L"mrCancel", 2},      {L"mrAbort", 3},      {L"mrRetry", 4},
        {L"mrIgnore", 5},     {L"mrYes", 6},       {L"mrNo", 7},          {L"mrAll", 8},        {L"mrNoToAll", 9},
        {L"mrYesToAll", 10},  {L"crDefault", 0},   {L"crNone", -1},       {L"crArrow", -2},     {L"crCross", -3},
        {L"crIBeam", -4},     {L"crSize", -22},    {L"crSizeNESW", -6},   {L"crSizeNS", -7},    {L"crSizeNWSE", -8},
        {L"crSizeWE", -9},    {L"crUpArrow", -10}, {L"crHourGlass", -11}, {L"crDrag", -12},     {L"crNoDrop", -13},
        {L"crHSplit", -14},   {L"crVSplit", -15},  {L"crMultiDrag", -16}, {L"crSQLWait", -17},  {L"crNo", -18},
        {L"crAppStart", -19}, {L"crHelp", -20},    {L"crHandPoint", -21}, {L"crSizeAll", -22},  {L"bsNone", 0},
        {L"bsSingle", 1},     {L"bsSizeable", 2},  {L"bsDialog", 3},      {L"bsToolWindow", 4}, {L"bsSizeToolWin", 5},
        {L"VK_RBUTTON", 2},   {L"VK_CANCEL", 3},   {L"VK_MBUTTON", 4},    {L"VK_BACK", 8},      {L"VK_TAB", 9},
        {L"VK_RETURN", 13},   {L"VK_SHIFT", 16},   {L"VK_CONTROL", 17},   {L"VK_MENU", 18},     {L"VK_PAUSE", 19},
        {L"VK_CAPITAL", 20},  {L"VK_ESCAPE", 27},  {L"VK_SPACE", 32},     {L"VK_PRIOR", 33},    {L"VK_NEXT", 34},
        {L"VK_END", 35},      {L"VK_HOME", 36},    {L"VK_LEFT", 37},      {L"VK_UP", 38},       {L"VK_RIGHT", 39},
        {L"VK_DOWN", 40},     {L"VK_INSERT", 45},  {L"VK_DELETE", 46},    {L"VK_HELP", 47},     {L"VK_LWIN", 91},
        {L"VK_RWIN", 92},     {L"VK_APPS", 93},
    };
    for (const auto& [name, value] : constants) s->AddConst(name, L"Integer", value);
    // The numeric keypad codes run without a gap, from VK_NUMPAD0 at 96 to VK_NUMPAD9 at 105;
    // VK_MULTIPLY follows at 106.
    for (Integer i = 0; i <= 9; ++i) s->AddConst(L"VK_NUMPAD" + std::to_wstring(i), L"Integer", 96 + i);
    const std::pair<const wchar_t*, Integer> more[] = {
        {L"VK_MULTIPLY", 106}, {L"VK_ADD", 107},    {L"VK_SEPARATOR", 108}, {L"VK_SUBTRACT", 109},
        {L"VK_DECIMAL", 110},  {L"VK_DIVIDE", 111}, {L"VK_F1", 112},
    };
    for (const auto& [name, value] : more) s->AddConst(name, L"Integer", value);
    for (Integer i = 3; i <= 12; ++i) s->AddConst(L"VK_F" + std::to_wstring(i), L"Integer", 111 + i);
    const std::pair<const wchar_t*, Integer> last[] = {
        {L"VK_NUMLOCK", 144}, {L"VK_SCROLL", 145}, {L"taLeftJustify", 0}, {L"taRightJustify", 1}, {L"taCenter", 2},
    };
    for (const auto& [name, value] : last) s->AddConst(name, L"Integer", value);

    // These type names are plain integers to a script, so their values come from the constants
    // above: a TAlignment holds taCenter as 2, a TFormBorderStyle holds bsDialog as 3.
    for (const wchar_t* type : {L"TFormBorderStyle", L"TBorderStyle", L"TAlignment", L"TLeftRight"}) {
        s->AddType(type, tcInteger);
    }
    // The order fixes the bits and must match the host's TShiftState, since the event bridges pass
    // its raw bits: ssShift is 1, ssAlt 2, ssCtrl 4, so Shift with Ctrl arrives as 5.
    s->AddEnumSet(L"TShiftState", L"ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble");
    s->AddEnumSet(L"TAnchors", L"akLeft, akTop, akRight, akBottom");
    s->AddEnumSet(L"TBorderIcons", L"biSystemMenu, biMinimize, biMaximize, biHelp");
    s->AddEnum(L"TAlign", L"alNone, alTop, alBottom, alLeft, alRight, alClient");
    // TscMouseEvent passes the button as its ordinal, so this order has to follow the host's
    // enumeration: mbLeft 0, mbRight 1, mbMiddle 2.
    s->AddEnum(L"TMouseButton", L"mbLeft, mbRight, mbMiddle");
    s->AddEnum(L"TBevelCut", L"bvNone, bvLowered, bvRaised, bvSpace");
    s->AddEnum(L"TTextLayout", L"tlTop, tlCenter, tlBottom");
    s->AddEnum(L"TEditCharCase", L"ecNormal, ecUpperCase, ecLowerCase");
    s->AddEnum(L"TScrollStyle", L"ssNone, ssHorizontal, ssVertical, ssBoth");
    s->AddEnum(L"TComboBoxStyle", L"csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable");
    s->AddEnum(L"TCheckBoxState", L"cbUnchecked, cbChecked, cbGrayed");
    s->AddEnum(L"TListBoxStyle", L"lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable");
    s->AddEnum(L"TWindowState", L"wsNormal, wsMinimized, wsMaximized");
    s->AddEnum(L"TFormStyle", L"fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop");
    s->AddEnum(L"TPosition",
               L"poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter");
    // TscCloseEvent exchanges these by number and accepts results from caNone, 0, to caMinimize,
    // 3. A script that sets caFree hands back 2.
    s->AddEnum(L"TCloseAction", L"caNone, caHide, caFree, caMinimize");

    // Shared by the events whose handler takes just the sender.
    const auto notify = TscCustomEventClass::Of<TscNotifyEvent>();
    // The variable c is reused for one class after another, so a member belongs to the class
    // assigned to c last. Parents are given by name, and those declared in this module are
    // registered before their descendants.
    TscClassVariable* c = s->AddClass(TControl::StaticClass(), L"TComponent");
    c->AddProperty(L"Parent", L"TWinControl", get, set);
    c->AddMethod(L"procedure Hide", m);
    c->AddMethod(L"procedure Show", m);
    c->AddMethod(L"procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer)", m);
    // The bridge class decides which arguments the script procedure receives, so it must fit the
    // signature of the host event.
    c->AddEvent(L"OnCanResize", TscCustomEventClass::Of<TscCanResizeEvent>());
    c->AddEvent(L"OnClick", notify);
    c->AddEvent(L"OnDblClick", notify);
    c->AddEvent(L"OnMouseDown", TscCustomEventClass::Of<TscMouseEvent>());
    c->AddEvent(L"OnMouseMove", TscCustomEventClass::Of<TscMouseMoveEvent>());
    c->AddEvent(L"OnMouseUp", TscCustomEventClass::Of<TscMouseEvent>());
    c->AddEvent(L"OnResize", notify);

    c = s->AddClass(TWinControl::StaticClass(), L"TControl");
    c->AddMethod(L"procedure SetFocus", m);
    c->AddEvent(L"OnEnter", notify);
    c->AddEvent(L"OnExit", notify);
    c->AddEvent(L"OnKeyDown", TscCustomEventClass::Of<TscKeyEvent>());
    c->AddEvent(L"OnKeyPress", TscCustomEventClass::Of<TscKeyPressEvent>());
    c->AddEvent(L"OnKeyUp", TscCustomEventClass::Of<TscKeyEvent>());

    // These classes add no members of their own here. What they share is declared on TWinControl
    // and TControl, and is handled in the branches for those two.
    for (TClass plain : {TCustomControl::StaticClass(), TGroupBox::StaticClass(), TEdit::StaticClass(),
                         TMemo::StaticClass(), TButton::StaticClass(), TCheckBox::StaticClass(),
                         TRadioButton::StaticClass(), TScrollingWinControl::StaticClass()}) {
        s->AddClass(plain, L"TWinControl");
    }
    s->AddClass(TGraphicControl::StaticClass(), L"TControl");
    s->AddClass(TLabel::StaticClass(), L"TControl");

    c = s->AddClass(TCustomComboBox::StaticClass(), L"TWinControl");
    // Declared on the custom class, so TComboBox, registered below as its descendant, needs no
    // declarations or branches of its own.
    c->AddProperty(L"DroppedDown", L"Boolean", get, set);
    c->AddProperty(L"ItemIndex", L"Integer", get, set);
    c->AddEvent(L"OnChange", notify);
    c->AddEvent(L"OnDropDown", notify);
    c->AddEvent(L"OnCloseUp", notify);
    s->AddClass(TComboBox::StaticClass(), L"TCustomComboBox");

    c = s->AddClass(TCustomListBox::StaticClass(), L"TWinControl");
    c->AddProperty(L"ItemIndex", L"Integer", get, set);
    // A null setter makes the property read-only, so WriteProperty has no branch for it. Canvas
    // and ExeName below are declared the same way.
    c->AddProperty(L"SelCount", L"Integer", get, nullptr);
    // An indexed property uses the method callback instead of the getter and setter. CallMethod
    // sees it as SELECTED.GET with the index, or SELECTED.SET with the index and the new value.
    c->AddIndexProperty(L"Selected", L"Integer", L"Boolean", m, false);
    s->AddClass(TListBox::StaticClass(), L"TCustomListBox");

    s->AddClass(TControlScrollBar::StaticClass(), L"TPersistent");
    s->AddClass(TScrollBox::StaticClass(), L"TScrollingWinControl");

    c = s->AddClass(TCustomForm::StaticClass(), L"TScrollingWinControl");
    c->AddMethod(L"procedure Close", m);
    // Hide and Show are also declared on TControl. Declaring them again lets CallMethod handle
    // them in the TCustomForm branch, through a form pointer.
    c->AddMethod(L"procedure Hide", m);
    c->AddMethod(L"procedure Show", m);
    c->AddMethod(L"function ShowModal: Integer", m);
    c->AddProperty(L"Canvas", L"TCanvas", get, nullptr);
    c->AddProperty(L"ModalResult", L"Integer", get, set);
    c->AddEvent(L"OnActivate", notify);
    c->AddEvent(L"OnClose", TscCustomEventClass::Of<TscCloseEvent>());
    c->AddEvent(L"OnCloseQuery", TscCustomEventClass::Of<TscCloseQueryEvent>());
    for (const wchar_t* event : {L"OnCreate", L"OnDestroy", L"OnDeactivate", L"OnHide", L"OnPaint", L"OnShow"}) {
        c->AddEvent(event, notify);
    }
    s->AddClass(TForm::StaticClass(), L"TCustomForm");
    s->AddClass(TDataModule::StaticClass(), L"TComponent");

    c = s->AddClass(TApplication::StaticClass(), L"TComponent");
    c->AddMethod(L"procedure Minimize", m);
    c->AddMethod(L"procedure ProcessMessages", m);
    c->AddMethod(L"procedure Restore", m);
    c->AddProperty(L"ExeName", L"String", get, nullptr);

    // The global name is declared only if the application object exists when this module is
    // constructed.
    if (Application) s->AddObject(L"Application", Application);
}

namespace {

// Turns the instance of a method call into its host type, raising a script error for nil instead
// of letting the host dereference it. The cast itself is unchecked: callers must first have
// matched ClassType against T.
template <class T>
T* Self(TObject* instance) {
    if (!instance) throw EscRuntimeError(L"Method of class " + T::StaticClass()->ClassName() + L" called on nil");
    return static_cast<T*>(instance);
}

}  // namespace

Variant TFunctions::CallMethod(TObject* Instance, TClass ClassType, const String& MethodName, TscMethodHelper* Caller) {
    const String& name = MethodName;
    // The comparison is for the exact class, not for descent, so ClassType has to be the class
    // that declared the member, not the class of the instance. Names are compared in upper case,
    // whatever the case in the declaration.
    if (ClassType == TControl::StaticClass()) {
        auto* control = Self<TControl>(Instance);
        if (name == L"HIDE")
            control->Hide();
        else if (name == L"SHOW")
            control->Show();
        else if (name == L"SETBOUNDS") {
            control->SetBounds(IntArg(Caller, 0), IntArg(Caller, 1), IntArg(Caller, 2), IntArg(Caller, 3));
        }
    } else if (ClassType == TWinControl::StaticClass()) {
        if (name == L"SETFOCUS") Self<TWinControl>(Instance)->SetFocus();
    } else if (ClassType == TCustomListBox::StaticClass()) {
        // The nil check in Self runs before the name is looked at, so a nil list box raises the
        // error for reading and writing Selected alike.
        auto* list = Self<TCustomListBox>(Instance);
        if (name == L"SELECTED.GET") return list->Selected(IntArg(Caller, 0));
        // The index is argument 0 and the new state argument 1. There is no result, so control
        // falls through to the final return.
        if (name == L"SELECTED.SET") list->SetSelected(IntArg(Caller, 0), BoolArg(Caller, 1));
    } else if (ClassType == TCustomForm::StaticClass()) {
        auto* form = Self<TCustomForm>(Instance);
        if (name == L"CLOSE")
            form->Close();
        else if (name == L"HIDE")
            form->Hide();
        else if (name == L"SHOW")
            form->Show();
        else if (name == L"SHOWMODAL")
            return form->ShowModal();
    } else if (ClassType == TApplication::StaticClass()) {
        auto* application = Self<TApplication>(Instance);
        if (name == L"MINIMIZE")
            application->Minimize();
        else if (name == L"PROCESSMESSAGES")
            application->ProcessMessages();
        else if (name == L"RESTORE")
            application->Restore();
    }
    // Procedures end here as well as unknown names, so a result of 0 does not show whether a
    // branch matched.
    return 0;
}

Variant TFunctions::ReadProperty(TObject* Instance, TClass ClassType, const String& PropName) {
    // One check ahead of the branches covers the casts below, which would otherwise be used on a
    // null pointer.
    if (!Instance) throw EscRuntimeError(L"Property " + PropName + L" of a nil object");
    if (ClassType == TControl::StaticClass()) {
        if (PropName == L"PARENT") return ObjectToVariant(static_cast<TControl*>(Instance)->Parent());
    } else if (ClassType == TCustomComboBox::StaticClass()) {
        auto* combo = static_cast<TCustomComboBox*>(Instance);
        if (PropName == L"DROPPEDDOWN") return combo->DroppedDown();
        if (PropName == L"ITEMINDEX") return combo->ItemIndex();
    } else if (ClassType == TCustomListBox::StaticClass()) {
        auto* list = static_cast<TCustomListBox*>(Instance);
        if (PropName == L"ITEMINDEX") return list->ItemIndex();
        if (PropName == L"SELCOUNT") return list->SelCount();
    } else if (ClassType == TCustomForm::StaticClass()) {
        auto* form = static_cast<TCustomForm*>(Instance);
        if (PropName == L"CANVAS") return ObjectToVariant(form->Canvas(), form);
        if (PropName == L"MODALRESULT") return form->ModalResult();
    } else if (ClassType == TApplication::StaticClass()) {
        if (PropName == L"EXENAME") return static_cast<TApplication*>(Instance)->ExeName();
    }
    // An unknown class or property reads as 0 and raises no error.
    return 0;
}

void TFunctions::WriteProperty(TObject* Instance, TClass ClassType, const String& PropName, const Variant& Value) {
    if (!Instance) throw EscRuntimeError(L"Property " + PropName + L" of a nil object");
    if (ClassType == TControl::StaticClass()) {
        if (PropName == L"PARENT") {
            // A parent must be a TWinControl, so that class is passed to the conversion, and the
            // static_cast relies on the object being of it.
            static_cast<TControl*>(Instance)->SetParent(
                static_cast<TWinControl*>(VariantToObject(Value, TWinControl::StaticClass())));
        }
    } else if (ClassType == TCustomComboBox::StaticClass()) {
        auto* combo = static_cast<TCustomComboBox*>(Instance);
        // Only a value that compares equal to True opens the list; anything else closes it.
        if (PropName == L"DROPPEDDOWN")
            combo->SetDroppedDown(Value == Variant(true));
        else if (PropName == L"ITEMINDEX")
            combo->SetItemIndex(Value.AsInteger());
    } else if (ClassType == TCustomListBox::StaticClass()) {
        if (PropName == L"ITEMINDEX") static_cast<TCustomListBox*>(Instance)->SetItemIndex(Value.AsInteger());
    } else if (ClassType == TCustomForm::StaticClass()) {
        // A name without a branch is ignored, here and for the other classes, so a property
        // declared with a setter but not handled here would drop its value silently.
        if (PropName == L"MODALRESULT") static_cast<TCustomForm*>(Instance)->SetModalResult(Value.AsInteger());
    }
}

namespace {

void RegisterFormsModule() {
    // Without a module list there is nothing to add to, and the unit starts without registering.
    if (std::vector<TscRTTIModuleClass>* modules = RTTIModuleList()) {
        modules->push_back(TscRTTIModuleClass::Of<TFunctions>());
    }
}

}  // namespace

// The script dialogs unit uses the next position, kUnitScript + 5. The position matters because
// classes here name parents such as TComponent and TPersistent that this module does not declare
// itself.
QV_UNIT(kUnitScript + 4, ScriptFormsModule, RegisterFormsModule, nullptr);

}  // namespace script_forms

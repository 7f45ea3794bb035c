/*
 * Makes fonts, pens, brushes, canvases, graphics, pictures and metafiles usable from scripts. The
 * constructor declares the constants, enumerations, classes and members, handing the engine three
 * callbacks bound to this module. A script call then comes back through CallMethod, ReadProperty
 * or WriteProperty, which pick the branch by class first and by upper-case member name second,
 * read the arguments by position and forward to the framework object. A member therefore needs
 * both a declaration and a matching branch. Registration at unit start puts the module at the end
 * of the engine's module list.
 */
#include "script/modules/graphics_module.h"

#include "framework/rtl/class_builder.h"
#include "framework/rtl/units.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/colors.h"
#include "framework/vcl/graphics.h"
#include "framework/vcl/metafile.h"
#include "framework/vcl/picture.h"
#include "script/modules/module_support.h"

namespace script_graphics {

QV_DEFINE_CLASS(TFunctions) {}

using namespace script_modules;

TFunctions::TFunctions(TscScript* AScript) : TscRTTIModule(AScript) {
    TscScript* s = Script;
    // The three callbacks carry this pointer, so they work only while the module exists. One
    // method callback serves all the classes below; the class and name passed with the call tell
    // them apart.
    const TscMethodCallback m(this, &TFunctions::CallMethod);
    const TscPropertyGetter get(this, &TFunctions::ReadProperty);
    const TscPropertySetter set(this, &TFunctions::WriteProperty);

    size_t count = 0;
    // ColorIdents sets count through its reference, so it has to run before the loop reads the
    // bound.
    const TColorIdent* colors = ColorIdents(count);
    for (size_t i = 0; i < count; ++i) s->AddConst(colors[i].name, L"Integer", static_cast<Integer>(colors[i].value));
    // Font styles can be combined, hence a set; the enumerations below hold one value at a time.
    s->AddEnumSet(L"TFontStyles", L"fsBold, fsItalic, fsUnderline, fsStrikeout");
    s->AddEnum(L"TFontPitch", L"fpDefault, fpVariable, fpFixed");
    s->AddEnum(L"TPenStyle", L"psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame");
    s->AddEnum(L"TPenMode",
               L"pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen, "
               L"pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor");
    s->AddEnum(L"TBrushStyle",
               L"bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross");

    s->AddClass(TFont::StaticClass(), L"TPersistent")->AddConstructor(L"constructor Create", m);
    s->AddClass(TPen::StaticClass(), L"TPersistent")->AddConstructor(L"constructor Create", m);
    s->AddClass(TBrush::StaticClass(), L"TPersistent")->AddConstructor(L"constructor Create", m);

    // TCanvas and TGraphic are declared ahead of the classes that name them as parent:
    // TMetafileCanvas, TMetafile and TBitmap.
    TscClassVariable* c = s->AddClass(TCanvas::StaticClass(), L"TPersistent");
    c->AddConstructor(L"constructor Create", m);
    c->AddMethod(L"procedure Draw(X, Y: Integer; Graphic: TGraphic)", m);
    c->AddMethod(L"procedure Ellipse(X1, Y1, X2, Y2: Integer)", m);
    c->AddMethod(L"procedure LineTo(X, Y: Integer)", m);
    c->AddMethod(L"procedure MoveTo(X, Y: Integer)", m);
    c->AddMethod(L"procedure Rectangle(X1, Y1, X2, Y2: Integer)", m);
    c->AddMethod(L"procedure RoundRect(X1, Y1, X2, Y2, X3, Y3: Integer)", m);
    // Scripts pass the target rectangle as four numbers. CanvasMethod builds the TRect from
    // arguments 0 to 3, which leaves the graphic at position 4, not 2 as in Draw.
    c->AddMethod(L"procedure StretchDraw(X1, Y1, X2, Y2: Integer; Graphic: TGraphic)", m);
    c->AddMethod(L"function TextHeight(const Text: string): Integer", m);
    c->AddMethod(L"procedure TextOut(X, Y: Integer; const Text: string)", m);
    c->AddMethod(L"function TextWidth(const Text: string): Integer", m);
    // An indexed property is served by the method callback, not by get and set. It arrives as
    // PIXELS.GET or PIXELS.SET with the two indexes as arguments 0 and 1, and the new colour as
    // argument 2 when writing.
    c->AddIndexProperty(L"Pixels", L"Integer, Integer", L"TColor", m, false);

    c = s->AddClass(TGraphic::StaticClass(), L"TPersistent");
    c->AddConstructor(L"constructor Create", m);
    c->AddMethod(L"procedure LoadFromFile(const Filename: string)", m);
    c->AddMethod(L"procedure SaveToFile(const Filename: string)", m);
    c->AddProperty(L"Height", L"Integer", get, set);
    c->AddProperty(L"Width", L"Integer", get, set);

    c = s->AddClass(TPicture::StaticClass(), L"TPersistent");
    c->AddMethod(L"procedure LoadFromFile(const Filename: string)", m);
    c->AddMethod(L"procedure SaveToFile(const Filename: string)", m);
    // Without a setter the size of a picture is read-only; WriteProperty accordingly has no branch
    // for TPicture.
    c->AddProperty(L"Height", L"Integer", get, nullptr);
    c->AddProperty(L"Width", L"Integer", get, nullptr);

    // TMetafile gets no members of its own. Its constructor, file methods and size are those
    // declared for TGraphic and are answered in that branch of CallMethod.
    s->AddClass(TMetafile::StaticClass(), L"TGraphic");
    c = s->AddClass(TMetafileCanvas::StaticClass(), L"TCanvas");
    c->AddConstructor(L"constructor Create(AMetafile: TMetafile; ReferenceDevice: Integer)", m);

    c = s->AddClass(TBitmap::StaticClass(), L"TGraphic");
    c->AddProperty(L"Canvas", L"TCanvas", get, nullptr);
}

namespace {

template <class T>
T* Self(TObject* instance) {
    // The check covers nil only. The cast that follows is unchecked, so T must be the class the
    // caller has already matched against ClassType.
    if (!instance) throw EscRuntimeError(L"Method of class " + T::StaticClass()->ClassName() + L" called on nil");
    return static_cast<T*>(instance);
}

template <class T>
Variant ConstructOwn(TObject* instance, TscMethodHelper* caller) {
    // ConstructExact runs the lambda last, after it has ruled out a call on an existing object and
    // a descendant of T, so nothing is allocated in those cases.
    return ConstructExact<T>(instance, caller, [] { return new T(); });
}

Variant CanvasMethod(TObject* instance, const String& name, TscMethodHelper* caller) {
    // Construction comes before Self, which would raise for a nil instance.
    if (name == L"CREATE") return ConstructOwn<TCanvas>(instance, caller);
    auto* canvas = Self<TCanvas>(instance);
    // Arguments are fetched by position when a branch asks for them, so LineTo reads two and
    // RoundRect six, and no branch touches a position its declaration lacks.
    const auto i = [caller](Integer index) { return IntArg(caller, index); };
    if (name == L"DRAW")
        canvas->Draw(i(0), i(1), ObjArg<TGraphic>(caller, 2));
    else if (name == L"ELLIPSE")
        canvas->Ellipse(i(0), i(1), i(2), i(3));
    else if (name == L"LINETO")
        canvas->LineTo(i(0), i(1));
    else if (name == L"MOVETO")
        canvas->MoveTo(i(0), i(1));
    else if (name == L"RECTANGLE")
        canvas->Rectangle(i(0), i(1), i(2), i(3));
    else if (name == L"ROUNDRECT")
        canvas->RoundRect(i(0), i(1), i(2), i(3), i(4), i(5));
    else if (name == L"STRETCHDRAW")
        canvas->StretchDraw(TRect(i(0), i(1), i(2), i(3)), ObjArg<TGraphic>(caller, 4));
    else if (name == L"TEXTHEIGHT")
        return canvas->TextHeight(StrArg(caller, 0));
    else if (name == L"TEXTOUT")
        canvas->TextOut(i(0), i(1), StrArg(caller, 2));
    else if (name == L"TEXTWIDTH")
        return canvas->TextWidth(StrArg(caller, 0));
    else if (name == L"PIXELS.GET")
        return static_cast<Integer>(canvas->Pixels(i(0), i(1)));
    else if (name == L"PIXELS.SET")
        canvas->SetPixels(i(0), i(1), static_cast<TColor>(i(2)));
    // Procedures end here too: their result is 0, as it is for a name that no branch matches.
    return 0;
}

}  // namespace

// Dispatches on the exact class, not on inheritance: a bitmap's LoadFromFile has to arrive with
// ClassType TGraphic, the class that declares it, while Instance is the bitmap itself. Names are
// compared in upper case.
Variant TFunctions::CallMethod(TObject* Instance, TClass ClassType, const String& MethodName, TscMethodHelper* Caller) {
    const String& name = MethodName;
    if (ClassType == TFont::StaticClass()) return name == L"CREATE" ? ConstructOwn<TFont>(Instance, Caller) : 0;
    if (ClassType == TPen::StaticClass()) return name == L"CREATE" ? ConstructOwn<TPen>(Instance, Caller) : 0;
    if (ClassType == TBrush::StaticClass()) return name == L"CREATE" ? ConstructOwn<TBrush>(Instance, Caller) : 0;
    if (ClassType == TCanvas::StaticClass()) return CanvasMethod(Instance, name, Caller);
    if (ClassType == TGraphic::StaticClass()) {
        if (name == L"CREATE") {
            // The constructor of the graphic class the script named.
            TClass named = ConstructedClass(Caller, TGraphic::StaticClass());
            // No named class means the constructor was called on an existing object, which is
            // returned as it is. Otherwise the class reference creates the object, so naming
            // TBitmap yields a TBitmap although the constructor is declared on TGraphic.
            if (!named) return ObjectToVariant(Instance);
            return ConstructedResult(TClassOf<TGraphic>(named).Create());
        }
        if (name == L"LOADFROMFILE")
            Self<TGraphic>(Instance)->LoadFromFile(StrArg(Caller, 0));
        else if (name == L"SAVETOFILE")
            Self<TGraphic>(Instance)->SaveToFile(StrArg(Caller, 0));
        return 0;
    }
    if (ClassType == TPicture::StaticClass()) {
        if (name == L"LOADFROMFILE")
            Self<TPicture>(Instance)->LoadFromFile(StrArg(Caller, 0));
        else if (name == L"SAVETOFILE")
            Self<TPicture>(Instance)->SaveToFile(StrArg(Caller, 0));
        return 0;
    }
    // Only the constructor is declared for this class; drawing calls on a metafile canvas are
    // declared on TCanvas and answered by CanvasMethod.
    if (ClassType == TMetafileCanvas::StaticClass()) {
        if (name == L"CREATE") {
            // The arguments are read inside the lambda, hence after the class check. A nil
            // metafile raises in RequiredObjArg before any canvas exists.
            return ConstructExact<TMetafileCanvas>(Instance, Caller, [Caller] {
                TMetafile* metafile = RequiredObjArg<TMetafile>(Caller, 0);
                // The device is only a reference for the metafile's units; GDI
                // checks the handle.
                const auto device = reinterpret_cast<HDC>(static_cast<intptr_t>(IntArg(Caller, 1)));
                return new TMetafileCanvas(metafile, device);
            });
        }
        return 0;
    }
    return 0;
}

Variant TFunctions::ReadProperty(TObject* Instance, TClass ClassType, const String& PropName) {
    // Raising here, before the casts, turns a nil object into a script error that names the
    // property.
    if (!Instance) throw EscRuntimeError(L"Property " + PropName + L" of a nil object");
    if (ClassType == TGraphic::StaticClass()) {
        auto* graphic = static_cast<TGraphic*>(Instance);
        if (PropName == L"HEIGHT") return graphic->Height();
        if (PropName == L"WIDTH") return graphic->Width();
    } else if (ClassType == TPicture::StaticClass()) {
        auto* picture = static_cast<TPicture*>(Instance);
        if (PropName == L"HEIGHT") return picture->Height();
        if (PropName == L"WIDTH") return picture->Width();
    } else if (ClassType == TBitmap::StaticClass()) {
        // The bitmap is passed along with its canvas because the canvas is part of it. Unlike a
        // constructor's result, the canvas is not marked as created by the script.
        if (PropName == L"CANVAS") return ObjectToVariant(static_cast<TBitmap*>(Instance)->Canvas(), Instance);
    }
    return 0;
}

// Height and Width of a graphic are the properties declared with a setter, so they are the ones
// handled; another name leaves the object unchanged.
void TFunctions::WriteProperty(TObject* Instance, TClass ClassType, const String& PropName, const Variant& Value) {
    if (!Instance) throw EscRuntimeError(L"Property " + PropName + L" of a nil object");
    if (ClassType == TGraphic::StaticClass()) {
        auto* graphic = static_cast<TGraphic*>(Instance);
        if (PropName == L"HEIGHT")
            graphic->SetHeight(Value.AsInteger());
        else if (PropName == L"WIDTH")
            graphic->SetWidth(Value.AsInteger());
    }
}

namespace {

void RegisterGraphicsModule() {
    // Without a module list there is nothing to register with, and the step is skipped.
    if (std::vector<TscRTTIModuleClass>* modules = RTTIModuleList()) {
        modules->push_back(TscRTTIModuleClass::Of<TFunctions>());
    }
}

}  // namespace

// The standard functions use unit number 1 and insert themselves at the front of the list, so they
// precede this module whichever of the two registers first.
QV_UNIT(kUnitScript + 3, ScriptGraphicsModule, RegisterGraphicsModule, nullptr);

}  // namespace script_graphics

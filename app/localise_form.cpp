/*
 * Replaces the texts a form shows with those of a language file, finding properties by name at run
 * time instead of knowing each control's type. LocaliseInCurrentLanguage checks that the file
 * gives texts, LocaliseForm opens it, and RelabelForm walks the form's components. Relabel picks
 * the rule for each component by class name, and TRelabeller looks up the key and writes the text
 * if it differs. The lookup is passed in as a function, so the same walk can serve other sources
 * of text.
 */
#include "app/localise_form.h"

#include "app/app_state.h"
#include "app/settings.h"
#include "framework/rtl/component.h"
#include "framework/rtl/ini_files.h"
#include "framework/rtl/properties.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"

#include <algorithm>
#include <initializer_list>

// Column titles are skipped until both functions are installed.
TGridCellAccess GridCellAccess;

namespace {

// Whether the component's class, or one of its ancestors, has one of the names.
bool IsKindOf(TComponent* component, std::initializer_list<const wchar_t*> classNames) {
    // Climbs from the component's own class to the root, so a class derived from TLabel is treated
    // as a label.
    for (TClass c = component->ClassType(); c; c = c->ClassParent())
        for (const wchar_t* name : classNames)
            if (SameText(c->ClassName(), name)) return true;
    return false;
}

class TRelabeller {
public:
    // Keeps a reference to the lookup, which must outlive this object.
    explicit TRelabeller(const TLocalisedText& text) : text_(text) {}

    // A string property read from key name + suffix, defaulting to its current value.
    void Text(TComponent* component, const String& key, const String& property) {
        const TPropInfo* prop = GetPropInfo(component, property);
        // A component without the property, or with one that is not a string, is passed over
        // silently.
        if (!prop || prop->Kind() != tkString) return;
        const String current = GetStrProp(component, prop);
        const String text = text_(key, current);
        // Writing only real changes avoids needless repaints and change events.
        if (text != current) SetStrProp(component, prop, text);
    }

    // Items 0 to last-1 of the string list at `path`, keys name + "." + i.
    void Items(TComponent* component, const String& path, Integer last) {
        TObject* owner = nullptr;
        // For a path such as Properties.Items, owner receives the object that holds the last part,
        // not the component itself.
        const TPropInfo* prop = FindPropPath(component, path, owner);
        if (!prop || prop->Kind() != tkClass) return;
        TObject* items = GetObjectProp(owner, prop);
        const TPropInfo* indexProp = GetPropInfo(component, L"ItemIndex");
        // Remembered because replacing an item's text can disturb the selection; it is put back
        // after the loop if it moved.
        const Int64 index = indexProp ? GetOrdProp(component, indexProp) : -1;
        const String prefix = component->Name() + L".";
        if (auto* lines = dynamic_cast<TStrings*>(items)) {
            // A negative last means the whole list. With last 1 only item 0 is done, and an empty
            // list gives no passes.
            const Integer count = last < 0 ? lines->Count() : std::min(last, lines->Count());
            for (Integer i = 0; i < count; ++i) {
                const String current = lines->Strings(i);
                const String text = text_(prefix + IntToStr(i), current);
                if (text != current) lines->SetStrings(i, text);
            }
        }
        if (indexProp && GetOrdProp(component, indexProp) != index) SetOrdProp(component, indexProp, index);
    }

    void ColumnTitles(TComponent* grid) {
        const TPropInfo* prop = GetPropInfo(grid, L"ColCount");
        if (!prop || !GridCellAccess.Get || !GridCellAccess.Set) return;
        const Integer columns = static_cast<Integer>(GetOrdProp(grid, prop));
        // Titles are in row 1, and column 0 is left alone: a ColCount of 5 relabels columns 1 to
        // 4.
        for (Integer c = 1; c < columns; ++c) {
            const String current = GridCellAccess.Get(grid, c, 1);
            const String text = text_(grid->Name() + L"." + IntToStr(c), current);
            if (text != current) GridCellAccess.Set(grid, c, 1, text);
        }
    }

private:
    const TLocalisedText& text_;
};

void Relabel(TRelabeller& relabel, TComponent* c, bool withLists) {
    const String name = c->Name();
    // The first matching branch wins, so a class that descends from names in two branches follows
    // the earlier one.
    if (IsKindOf(c, {L"TLabel", L"TMenuItem", L"TButton"})) {
        relabel.Text(c, name + L".Caption", L"Caption");
    } else if (IsKindOf(c, {L"TToolButton"})) {
        relabel.Text(c, name + L".Caption", L"Caption");
        relabel.Text(c, name + L".Hint", L"Hint");
    } else if (IsKindOf(c, {L"TCellGrid"})) {
        if (c->Tag() != kTagNoRelabel) relabel.ColumnTitles(c);
    } else if (IsKindOf(c, {L"TComboBox", L"TqxComboBox"})) {
        if (withLists && c->Tag() != kTagNoRelabel) {
            const Integer last = c->Tag() == kTagFirstItemOnly ? 1 : -1;
            // TComboBox holds its Items directly, while TqxComboBox keeps them under Properties.
            const bool own = IsKindOf(c, {L"TComboBox"});
            relabel.Items(c, own ? L"Items" : L"Properties.Items", last);
        }
    } else if (IsKindOf(c, {L"TCheckBox", L"TqxCheckBox", L"TRadioButton", L"TqxRadioButton", L"TGroupBox",
                            L"TTabSheet", L"TqxTabSheet"})) {
        relabel.Text(c, name + L".Caption", L"Caption");
    } else if (IsKindOf(c, {L"TListBox"})) {
        // List boxes go by their Tag alone; withLists governs combo boxes only.
        if (c->Tag() != kTagNoRelabel) relabel.Items(c, L"Items", -1);
    }
}

}  // namespace

void RelabelForm(TComponent* form, bool withLists, const TLocalisedText& text) {
    TRelabeller relabel(text);
    relabel.Text(form, form->Name() + L".Caption", L"Caption");
    // The list holds the components the form owns, including controls placed inside panels, so no
    // recursion is needed.
    for (int i = 0; i < form->ComponentCount(); ++i) Relabel(relabel, form->Components(i), withLists);
}

void LocaliseForm(TComponent* form, const String& languageName, bool withLists) {
    // Stays open for the whole walk; the lambda below refers to it and is not used after
    // RelabelForm returns.
    TIniFile ini(LanguageFileName(languageName));
    const String section = form->Name();
    RelabelForm(form, withLists,
                [&](const String& key, const String& current) { return ReadLanguageText(ini, section, key, current); });
}

bool LocaliseInCurrentLanguage(TComponent* form, bool withLists) {
    // With no usable file the form keeps the texts it has, and the caller learns this from the
    // result.
    if (!LanguageFileGivesTexts(AppState->LanguageName)) return false;
    LocaliseForm(form, AppState->LanguageName, withLists);
    return true;
}

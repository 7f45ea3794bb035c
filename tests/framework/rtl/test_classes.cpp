/*
 * Publishes the test classes' properties, methods and fields by name, so that streaming and
 * object-model tests can reach them without knowing the C++ types. Most registrations pair a name
 * with a getter and a setter, and many add a default value. Colours are plain integers that get
 * their own type, with lookups from name to value and back. The widget code also handles ownership
 * of its items and the link to its buddy.
 */
#include "tests/framework/rtl/test_classes.h"

#include <map>

#include "framework/rtl/class_builder.h"

namespace {

// Built on first use and then shared by both lookups.
const std::map<String, Integer>& ColorNames() {
    static const std::map<String, Integer> names{{L"clBlack", 0}, {L"clRed", 0xFF}, {L"clWindow", -16777211}};
    return names;
}

// Scans all entries rather than using the map's find, because names match by SameName and not by
// the map's ordering. On a miss value is left untouched.
bool IdentToColor(const String& ident, Integer& value) {
    for (const auto& [name, v] : ColorNames())
        if (SameName(name, ident)) {
            value = v;
            return true;
        }
    return false;
}

bool ColorToIdent(Integer value, String& ident) {
    for (const auto& [name, v] : ColorNames())
        if (v == value) {
            ident = name;
            return true;
        }
    return false;
}

}  // namespace

// The lambda runs once, on the first call, and later calls return the same pointer. The name
// lookups are registered before that pointer is handed out.
const TTypeInfo* TypeInfoTestColor() {
    static const TTypeInfo* type = [] {
        const TTypeInfo* t = DefineIntegerType(L"TTestColor");
        RegisterIntegerConsts(t, IdentToColor, ColorToIdent);
        return t;
    }();
    return type;
}

// The defaults repeat the member initialisers in the header; change both together, or a new object
// no longer matches its declared defaults.
QV_DEFINE_CLASS(TTestFont) {
    c.Property(L"Name", &TTestFont::Name, &TTestFont::SetName).Default(L"Tahoma");
    c.Property(L"Size", &TTestFont::Size, &TTestFont::SetSize).Default(8);
    c.Property(L"Style", &TTestFont::Style, &TTestFont::SetStyle).Default(TTestFontStyles{});
    // The getter returns a plain Integer, so the colour type has to be named explicitly.
    c.Property(L"Color", &TTestFont::Color, &TTestFont::SetColor).Type(TypeInfoTestColor()).Default(0);
}

// Writes the fields directly instead of through the setters, so a whole copy counts as one change
// and not four. Any other source goes to the base class.
void TTestFont::Assign(TPersistent* Source) {
    if (auto* f = dynamic_cast<TTestFont*>(Source)) {
        name_ = f->name_;
        size_ = f->size_;
        style_ = f->style_;
        color_ = f->color_;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

QV_DEFINE_CLASS(TTestLookAndFeel) {
    c.Property(L"Kind", &TTestLookAndFeel::Kind, &TTestLookAndFeel::SetKind).Default(tkdUltraFlat);
    c.Property(L"NativeStyle", &TTestLookAndFeel::NativeStyle, &TTestLookAndFeel::SetNativeStyle).Default(false);
}

QV_DEFINE_CLASS(TTestStyle) {
    // No setter: the part object is reached through the pointer and changed in place.
    c.Property(L"LookAndFeel", &TTestStyle::LookAndFeel);
    c.Property(L"Font", &TTestStyle::Font, &TTestStyle::SetFont);
}

QV_DEFINE_CLASS(TTestItem) {
    c.Property(L"Caption", &TTestItem::Caption, &TTestItem::SetCaption);
    c.Property(L"Value", &TTestItem::Value, &TTestItem::SetValue).Default(0);
}

void TTestItem::Assign(TPersistent* Source) {
    if (auto* item = dynamic_cast<TTestItem*>(Source)) {
        caption_ = item->caption_;
        value_ = item->value_;
        return;
    }
    TCollectionItem::Assign(Source);
}

QV_DEFINE_CLASS(TTestItems) {}

QV_DEFINE_CLASS(TTestWidget) {
    c.Property(L"Caption", &TTestWidget::Caption, &TTestWidget::SetCaption);
    // With AutoSize on, IsWidthStored returns false whatever the width is.
    c.Property(L"Width", &TTestWidget::Width, &TTestWidget::SetWidth).Default(75).Stored(&TTestWidget::IsWidthStored);
    c.Property(L"AutoSize", &TTestWidget::AutoSize, &TTestWidget::SetAutoSize).Default(false);
    c.Property(L"Ratio", &TTestWidget::Ratio, &TTestWidget::SetRatio);
    c.Property(L"Letter", &TTestWidget::Letter, &TTestWidget::SetLetter).Default(L'a');
    c.Property(L"Big", &TTestWidget::Big, &TTestWidget::SetBig).Default(Int64{0});
    c.Property(L"Color", &TTestWidget::Color, &TTestWidget::SetColor).Type(TypeInfoTestColor()).Default(0);
    c.Property(L"Style", &TTestWidget::Style, &TTestWidget::SetStyle);
    c.Property(L"Buddy", &TTestWidget::Buddy, &TTestWidget::SetBuddy);
    c.Property(L"Items", &TTestWidget::Items, &TTestWidget::SetItems);
    // The event is a public member, so the same member pointer serves for reading and writing.
    c.Property(L"OnClick", &TTestWidget::OnClick, &TTestWidget::OnClick);
    c.Property(L"OnValidate", &TTestWidget::OnValidate, &TTestWidget::OnValidate);
}

TTestWidget::TTestWidget(TComponent* AOwner) : TComponent(AOwner), items_(new TTestItems(this)) {
    ++LifeCount::created;
}

TTestWidget::~TTestWidget() {
    ++LifeCount::destroyed;
    delete items_;
}

// Setting the same buddy again returns early, so no second notification is requested. Otherwise
// the old buddy is released before the new one is registered; null simply clears the link.
void TTestWidget::SetBuddy(TTestWidget* v) {
    if (buddy_ == v) return;
    if (buddy_) buddy_->RemoveFreeNotification(this);
    buddy_ = v;
    if (buddy_) buddy_->FreeNotification(this);
}

void TTestWidget::Loaded() {
    TComponent::Loaded();
    if (log) log->push_back(L"Loaded " + Name());
}

void TTestWidget::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // Drops the pointer when the buddy goes away, so that it does not dangle.
    if (Operation == opRemove && AComponent == buddy_) buddy_ = nullptr;
}

QV_DEFINE_CLASS(TTestForm) {
    c.Method(L"ButtonClick", &TTestForm::ButtonClick);
    c.Method(L"CheckValue", &TTestForm::CheckValue);
    c.Field(L"Button1", &TTestForm::Button1);
}

// A small class tree with every kind of published property, shared by the
// object-model and streaming tests.
#pragma once

#include "framework/rtl/collection.h"
#include "framework/rtl/component.h"
#include "framework/rtl/events.h"
#include "framework/rtl/variant.h"

QV_ENUM(TTestKind, tkdFlat, tkdStandard, tkdUltraFlat, tkdOffice)
QV_ENUM(TTestFontStyle, tfsBold, tfsItalic, tfsUnderline, tfsStrikeOut)
QV_SET(TTestFontStyles, TTestFontStyle)

const TTypeInfo* TypeInfoTestColor();  // an Integer with colour identifiers

// Counts constructions and destructions of the test components.
struct LifeCount {
    // Raised by the constructor and destructor of TTestWidget. The counts run on across tests
    // until Reset is called, so a test that compares exact numbers has to reset them first.
    static inline int created = 0;
    static inline int destroyed = 0;
    static void Reset() { created = destroyed = 0; }
};

// Counts changes so that a test can tell how often it was written to. Each setter counts even when
// the new value equals the old one.
class TTestFont : public TPersistent {
    QV_CLASS(TTestFont, TPersistent)
public:
    TTestFont() = default;
    const String& Name() const { return name_; }
    void SetName(const String& v) {
        name_ = v;
        Changed();
    }
    Integer Size() const { return size_; }
    void SetSize(Integer v) {
        size_ = v;
        Changed();
    }
    TTestFontStyles Style() const { return style_; }
    void SetStyle(TTestFontStyles v) {
        style_ = v;
        Changed();
    }
    Integer Color() const { return color_; }
    void SetColor(Integer v) {
        color_ = v;
        Changed();
    }
    void Assign(TPersistent* Source) override;
    int changes = 0;

private:
    void Changed() { ++changes; }
    // The starting values here must agree with the defaults published for these properties.
    String name_ = L"Tahoma";
    Integer size_ = 8;
    TTestFontStyles style_;
    Integer color_ = 0;
};

class TTestLookAndFeel : public TPersistent {
    QV_CLASS(TTestLookAndFeel, TPersistent)
public:
    TTestLookAndFeel() = default;
    TTestKind Kind() const { return kind_; }
    void SetKind(TTestKind v) { kind_ = v; }
    bool NativeStyle() const { return native_; }
    void SetNativeStyle(bool v) { native_ = v; }

private:
    TTestKind kind_ = tkdUltraFlat;
    bool native_ = false;
};

// Holds its look and its font by value, so the pointers it returns last only as long as the style
// itself and must not be deleted.
class TTestStyle : public TPersistent {
    QV_CLASS(TTestStyle, TPersistent)
public:
    TTestStyle() = default;
    TTestLookAndFeel* LookAndFeel() { return &lookAndFeel_; }
    TTestFont* Font() { return &font_; }
    // Copies the values of v into the style's own font; v stays with the caller.
    void SetFont(TTestFont* v) { font_.Assign(v); }

private:
    TTestLookAndFeel lookAndFeel_;
    TTestFont font_;
};

// The setters report each write through Changed(false), while Assign copies the fields without
// that call.
class TTestItem : public TCollectionItem {
    QV_CLASS(TTestItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    const String& Caption() const { return caption_; }
    void SetCaption(const String& v) {
        caption_ = v;
        Changed(false);
    }
    Integer Value() const { return value_; }
    void SetValue(Integer v) {
        value_ = v;
        Changed(false);
    }
    void Assign(TPersistent* Source) override;

private:
    String caption_;
    Integer value_ = 0;
};

class TTestItems : public TOwnedCollection {
    QV_CLASS(TTestItems, TOwnedCollection)
public:
    explicit TTestItems(TPersistent* AOwner) : TOwnedCollection(AOwner, TTestItem::StaticClass()) {}
    // The static cast relies on the constructor above, which names TTestItem as the class of the
    // items.
    TTestItem* Items(int i) const { return static_cast<TTestItem*>(TCollection::Items(i)); }
    // Goes up by one on each call of Update, whichever item is passed.
    int updates = 0;
    // Keeps the ID rather than the item pointer, so an entry can still be read after its item has
    // been deleted.
    std::vector<std::pair<int, TCollectionNotification>> notifications;  // item ID, action

protected:
    void Update(TCollectionItem*) override { ++updates; }
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
        notifications.emplace_back(Item->ID(), Action);
    }
};

// Streams its lines and bytes itself (DefineProperties), as string lists do.
class TTestLines : public TPersistent {
    QV_CLASS(TTestLines, TPersistent)
public:
    TTestLines() = default;
    std::vector<String> lines;
    std::vector<Byte> data;

protected:
    void DefineProperties(TFiler* Filer) override;
};

using TValidateEvent = TEvent<void(TObject* Sender, Integer& Value)>;

// The central test component, with properties of many kinds: simple values, a nested style, an
// owned collection, a link to another widget and events. Three relations between components must
// be kept apart: the owner passed to the constructor, the parent used for nesting, and the buddy,
// which is only a reference.
class TTestWidget : public TComponent {
    QV_CLASS(TTestWidget, TComponent)
public:
    explicit TTestWidget(TComponent* AOwner);
    ~TTestWidget() override;

    const String& Caption() const { return caption_; }
    void SetCaption(const String& v) {
        caption_ = v;
        // The product of two sets is their intersection, so this is true only if both flags are
        // set. With csLoading alone the product is {csLoading}, which differs from the pair.
        captionSetWhileReading =
            ComponentState() * TComponentState{csLoading, csReading} == TComponentState{csLoading, csReading};
    }
    // Describes the latest SetCaption call only; a later call outside reading turns it back to
    // false.
    bool captionSetWhileReading = false;
    Integer Width() const { return width_; }
    void SetWidth(Integer v) { width_ = v; }
    // The published Width property asks this to decide whether its value is to be stored.
    bool IsWidthStored() const { return !autoSize_; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v) { autoSize_ = v; }
    double Ratio() const { return ratio_; }
    void SetRatio(double v) { ratio_ = v; }
    wchar_t Letter() const { return letter_; }
    void SetLetter(wchar_t v) { letter_ = v; }
    Int64 Big() const { return big_; }
    void SetBig(Int64 v) { big_ = v; }
    Integer Color() const { return color_; }
    void SetColor(Integer v) { color_ = v; }
    TTestStyle* Style() { return &style_; }
    // Copies values into the widget's own style, so the pointer returned by Style() stays the
    // same.
    void SetStyle(TTestStyle* v) {
        style_.Font()->Assign(v->Font());
        style_.LookAndFeel()->SetKind(v->LookAndFeel()->Kind());
    }
    TTestWidget* Buddy() const { return buddy_; }
    void SetBuddy(TTestWidget* v);
    TTestItems* Items() { return items_; }
    // Copies the items; the collection object itself is never exchanged.
    void SetItems(TTestItems* v) { items_->Assign(v); }
    TTestLines* Lines() { return &lines_; }
    Variant Value;
    TNotifyEvent OnClick;
    TValidateEvent OnValidate;

    // Shared by all widgets and not owned. A test that sets it has to put it back to null before
    // its vector goes out of scope, because Loaded writes through it.
    static inline std::vector<String>* log = nullptr;  // Loaded calls and what they saw, when set

    // Parent relation (not ownership) of widgets, streamed as nesting.
    TComponent* GetParentComponent() override { return parent_; }
    bool HasParent() override { return parent_ != nullptr; }
    void SetParentComponent(TComponent* Value) override;
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    std::vector<TTestWidget*> children;

protected:
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    String caption_;
    Integer width_ = 75;
    bool autoSize_ = false;
    double ratio_ = 0;
    wchar_t letter_ = L'a';
    Int64 big_ = 0;
    Integer color_ = 0;
    TTestStyle style_;
    // Not owned. SetBuddy asks for a free notification and Notification clears the pointer.
    TTestWidget* buddy_ = nullptr;
    // Created in the constructor with this widget as owner, and deleted in the destructor.
    TTestItems* items_;
    TTestLines lines_;
    TTestWidget* parent_ = nullptr;
};

// The root component for streaming tests. Its handlers and its button field are published by name,
// so events and references can be tied to them.
class TTestForm : public TComponent {
    QV_CLASS(TTestForm, TComponent)
public:
    explicit TTestForm(TComponent* AOwner) : TComponent(AOwner) {}
    void ButtonClick(TObject* Sender) { clicks.push_back(Sender); }
    // Changes the caller's variable through the reference, so a handler that ran can be seen in
    // the result: 21 comes back as 42.
    void CheckValue(TObject*, Integer& Value) { Value *= 2; }
    TTestWidget* Button1 = nullptr;
    std::vector<TObject*> clicks;
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
};

// Property editors of the report designer's object inspector. An editor works
// on the same property of one or more objects: values are read from the first
// object and written to all. Attribute bit 1 (2) asks for a sorted value list;
// the other bits belong to an inspector.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/rtl/object.h"
#include "framework/vcl/geometry.h"

class TCanvas;
class TStringList;

class TrpPropertyEditor : public TObject {
    QV_CLASS(TrpPropertyEditor, TObject)
public:
    static constexpr Integer kSortedList = 2;

    explicit TrpPropertyEditor(TObject* ADesigner);
    ~TrpPropertyEditor() override;

    // Fills the values and, when there are any, sets the one after the current
    // value (the first after the last); true when it did.
    virtual bool Edit();
    virtual Integer Attributes() { return 8; }
    virtual String PropertyName();
    virtual Integer ExtraListWidth() { return ItemHeight + 2; }
    virtual String ValueText() { return L"(Unknown)"; }
    virtual void FillValues();
    virtual void SetValueText(const String&) {}
    virtual void DrawListItem(TCanvas* Canvas, const TRect& ARect, Integer Index);
    virtual void DrawValue(TCanvas* Canvas, const TRect& ARect);

    TObject* Designer() const { return designer_; }
    // The edited objects and the property each of them is edited through.
    void Add(TObject* Instance, const TPropInfo* Prop);
    Integer Count() const { return static_cast<Integer>(objects_.size()); }
    TStringList* Values() const { return values_.get(); }
    Integer ItemHeight = 16;

protected:
    Int64 OrdValue() const;
    void SetOrdValue(Int64 Value);
    Extended FloatValue() const;
    void SetFloatValue(Extended Value);
    String StrValue() const;
    void SetStrValue(const String& Value);
    // The sub-object of the first object, and each object's in turn.
    TObject* ObjectValue() const;
    void ForEachObject(const std::function<void(TObject*)>& Action) const;
    const TPropInfo* Prop() const;

private:
    TObject* designer_;
    std::vector<TObject*> objects_;
    std::vector<const TPropInfo*> props_;
    std::unique_ptr<TStringList> values_;
};

class TrpIntegerProperty : public TrpPropertyEditor {
    QV_CLASS(TrpIntegerProperty, TrpPropertyEditor)
public:
    using TrpPropertyEditor::TrpPropertyEditor;
    String ValueText() override;
    // EConvertError when Value is no integer.
    void SetValueText(const String& Value) override;
};

class TrpStringProperty : public TrpPropertyEditor {
    QV_CLASS(TrpStringProperty, TrpPropertyEditor)
public:
    using TrpPropertyEditor::TrpPropertyEditor;
    String ValueText() override { return StrValue(); }
    void SetValueText(const String& Value) override { SetStrValue(Value); }
};

class TrpClassProperty : public TrpPropertyEditor {
    QV_CLASS(TrpClassProperty, TrpPropertyEditor)
public:
    using TrpPropertyEditor::TrpPropertyEditor;
    Integer Attributes() override { return 56; }
    String ValueText() override;
};

class TrpNameProperty : public TrpStringProperty {
    QV_CLASS(TrpNameProperty, TrpStringProperty)
public:
    using TrpStringProperty::TrpStringProperty;
    Integer Attributes() override { return 0; }
};

class TrpColorProperty : public TrpIntegerProperty {
    QV_CLASS(TrpColorProperty, TrpIntegerProperty)
public:
    using TrpIntegerProperty::TrpIntegerProperty;
    Integer Attributes() override { return 73; }
    // The colour dialog.
    bool Edit() override;
    String ValueText() override;
    void SetValueText(const String& Value) override;
    void FillValues() override;
    void DrawListItem(TCanvas* Canvas, const TRect& ARect, Integer Index) override;
    void DrawValue(TCanvas* Canvas, const TRect& ARect) override;
};

class TrpFontProperty : public TrpClassProperty {
    QV_CLASS(TrpFontProperty, TrpClassProperty)
public:
    using TrpClassProperty::TrpClassProperty;
    Integer Attributes() override { return 60; }
    // The font dialog, screen and printer fonts, existing fonts only.
    bool Edit() override;
};

class TrpFontNameProperty : public TrpStringProperty {
    QV_CLASS(TrpFontNameProperty, TrpStringProperty)
public:
    using TrpStringProperty::TrpStringProperty;
    Integer Attributes() override { return 11; }
    void FillValues() override;
};

class TrpFontCharsetProperty : public TrpIntegerProperty {
    QV_CLASS(TrpFontCharsetProperty, TrpIntegerProperty)
public:
    using TrpIntegerProperty::TrpIntegerProperty;
    Integer Attributes() override { return 11; }
    String ValueText() override;
    void SetValueText(const String& Value) override;
    void FillValues() override;
};

class TrpModalResultProperty : public TrpIntegerProperty {
    QV_CLASS(TrpModalResultProperty, TrpIntegerProperty)
public:
    using TrpIntegerProperty::TrpIntegerProperty;
    Integer Attributes() override { return 9; }
    String ValueText() override;
    void SetValueText(const String& Value) override;
    void FillValues() override;
};

class TrpShortCutProperty : public TrpPropertyEditor {
    QV_CLASS(TrpShortCutProperty, TrpPropertyEditor)
public:
    using TrpPropertyEditor::TrpPropertyEditor;
    Integer Attributes() override { return 9; }
    String ValueText() override;
    void SetValueText(const String& Value) override;
    void FillValues() override;
};

class TrpCursorProperty : public TrpIntegerProperty {
    QV_CLASS(TrpCursorProperty, TrpIntegerProperty)
public:
    using TrpIntegerProperty::TrpIntegerProperty;
    Integer Attributes() override { return 11; }
    String ValueText() override;
    void SetValueText(const String& Value) override;
    void FillValues() override;
};

class TrpDateTimeProperty : public TrpPropertyEditor {
    QV_CLASS(TrpDateTimeProperty, TrpPropertyEditor)
public:
    using TrpPropertyEditor::TrpPropertyEditor;
    String ValueText() override;
    void SetValueText(const String& Value) override;
};

class TrpDateProperty : public TrpPropertyEditor {
    QV_CLASS(TrpDateProperty, TrpPropertyEditor)
public:
    using TrpPropertyEditor::TrpPropertyEditor;
    String ValueText() override;
    void SetValueText(const String& Value) override;
};

class TrpTimeProperty : public TrpPropertyEditor {
    QV_CLASS(TrpTimeProperty, TrpPropertyEditor)
public:
    using TrpPropertyEditor::TrpPropertyEditor;
    String ValueText() override;
    void SetValueText(const String& Value) override;
};

// Type descriptors the registered editors are keyed on.
const TTypeInfo* TypeInfoTModalResult();
const TTypeInfo* TypeInfoTShortCut();
const TTypeInfo* TypeInfoTComponentName();
const TTypeInfo* TypeInfoTDateTime();
const TTypeInfo* TypeInfoTDate();
const TTypeInfo* TypeInfoTTime();

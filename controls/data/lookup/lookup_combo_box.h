// TqxLookupComboBox: the database lookup editor whose drop-down is a
// TqxLookupDBGrid over a list data set. Its value is the key of the chosen
// record, its text the record's list field. The properties own the grid; the
// list operations of the lookup editor bases are realised on it. Also the
// repository item of the kind and its filter value helper.
#pragma once

#include <memory>

#include "controls/data/lookup/db_lookup_edit.h"
#include "controls/data/lookup/lookup_db_grid.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editors/filter_edit_helpers.h"

class TqxLookupComboBoxProperties : public TqxCustomDBLookupEditProperties {
    QV_CLASS(TqxLookupComboBoxProperties, TqxCustomDBLookupEditProperties)
public:
    explicit TqxLookupComboBoxProperties(TPersistent* AOwner);
    ~TqxLookupComboBoxProperties() override;

    void Assign(TPersistent* Source) override;

    TqxLookupDBGrid* Grid() const { return grid_.get(); }
    // Nil while the properties are defined by a lookup field.
    TDataSource* ListSource();
    void SetListSource(TDataSource* Value);
    TqxLookupDBGridColumns* ListColumns() const { return grid_->Columns(); }
    void SetListColumns(TqxLookupDBGridColumns* Value);
    TqxLookupGridOptions* ListOptions() const { return grid_->Options(); }
    void SetListOptions(TqxLookupGridOptions* Value) { grid_->SetOptions(Value); }
    TNotifyEvent OnSortingChanged() const;
    void SetOnSortingChanged(const TNotifyEvent& Value);

    // The list operations on the grid.
    Integer GetListColumnCount() override;
    TWinControl* GetListControl() override { return grid_.get(); }
    TqxDBDataController* GetDBListDataController() override;
    Integer GetListWidth() override;
    Integer SnapListHeight(Integer AHeight) override { return grid_->FitHeightToRows(AHeight); }
    Integer GetListRowsHeight(Integer ARows) override { return grid_->HeightForRows(ARows); }
    bool ListHitTest(const TPoint& P) override { return grid_->IsRowAt(P); }
    void ListClosed() override;
    void SetListEvents(const TNotifyEvent& AItemChosen, const TqxLookupListCloseEvent& ACloseRequest,
                       const TNotifyEvent& AThird) override;
    void StyleList(TqxLookAndFeel* ALookAndFeel, TColor AColor, TFont* AFont) override;
    void EnterListPopupMode() override;
    void MakeListFocusedRowVisible() override { grid_->MakeFocusedRowVisible(); }
    void LeaveListPopupMode() override;
    void BeginColumnUpdate() override { grid_->BeginUpdate(); }
    void AddColumnForFieldName(const String& AFieldName) override;
    void SetColumnsFromFieldNames(const String& ANames) override { grid_->SetListFieldNames(ANames); }
    void EndColumnUpdate() override { grid_->EndUpdate(); }
    TField* GetColumnField(Integer AIndex) override;
    String GetColumnFieldName(Integer AIndex) override;
    Integer GetColumnIndexByFieldName(const String& AFieldName) override;
    TqxEditControlClass GetEditClass() const override;

private:
    void OptionsChanged(TObject*) { Changed(); }

    std::unique_ptr<TqxLookupDBGrid> grid_;
};

class TqxCustomLookupComboBox : public TqxCustomDBLookupEdit {
    QV_CLASS(TqxCustomLookupComboBox, TqxCustomDBLookupEdit)
public:
    explicit TqxCustomLookupComboBox(TComponent* AOwner);

    TqxLookupComboBoxProperties* ActiveProperties() {
        return static_cast<TqxLookupComboBoxProperties*>(GetActiveProperties());
    }
    TqxLookupComboBoxProperties* Properties() const {
        return static_cast<TqxLookupComboBoxProperties*>(TqxCustomDBLookupEdit::Properties());
    }
};

class TqxLookupComboBox : public TqxCustomLookupComboBox {
    QV_CLASS(TqxLookupComboBox, TqxCustomLookupComboBox)
public:
    explicit TqxLookupComboBox(TComponent* AOwner) : TqxCustomLookupComboBox(AOwner) {}

    TqxLookupComboBoxProperties* GetProperties() const { return Properties(); }
    // Writing assigns into the editor's own properties.
    void SetProperties(TqxLookupComboBoxProperties* Value) { Properties()->Assign(Value); }
};

class TqxEditRepositoryLookupComboBoxItem : public TqxEditRepositoryItem {
    QV_CLASS(TqxEditRepositoryLookupComboBoxItem, TqxEditRepositoryItem)
public:
    explicit TqxEditRepositoryLookupComboBoxItem(TComponent* AOwner);
    TqxLookupComboBoxProperties* Properties() const;
    void SetProperties(TqxLookupComboBoxProperties* Value);
};

// The filter value of a lookup column is entered in a fixed lookup list.
class TqxFilterLookupComboBoxHelper : public TqxFilterComboBoxHelper {
    QV_CLASS(TqxFilterLookupComboBoxHelper, TqxFilterComboBoxHelper)
public:
    TqxFilterLookupComboBoxHelper() = default;

    // Only a list defined by a lookup field keeps the field's defaults.
    bool KeepsDefaultValuesProvider(TqxCustomEditProperties* AEditProperties) const override;
    TqxEditControlClass GetFilterEditClass() const override;
    TqxFilterOperatorSet SupportedOperators(TqxCustomEditProperties* AEditProperties, TqxFilterValueKind AValueKind,
                                            bool AExtended) const override;
    void InitializeFilterProperties(TqxCustomEditProperties* AProperties, TqxCustomEditProperties* AEditProperties,
                                    bool AHasButtons) const override;
    bool AcceptsAnyValue() const override { return true; }
    // The value is the key; the text, the list's text of it.
    void ReadFilterValue(TqxCustomEdit* AEdit, TqxCustomEditProperties* AEditProperties, String& ADisplayText,
                         Variant& AValue) const override;
};

// The lookup grid bound to a data set: a database data controller fed from a
// data source, one column per data set field named by FieldName, captions,
// widths and editors taken from the fields, and in grid mode a scroll bar that
// follows the data set's record number.
#pragma once

#include "controls/data/db/db_edit_defaults.h"
#include "controls/data/lookup/lookup_grid.h"

class TDataSource;
class TField;
class TStrings;
class TqxCustomLookupDBGrid;

class TqxLookupDBGridDefaultValuesProvider : public TqxCustomDBEditDefaultValuesProvider {
    QV_CLASS(TqxLookupDBGridDefaultValuesProvider, TqxCustomDBEditDefaultValuesProvider)
public:
    explicit TqxLookupDBGridDefaultValuesProvider(TPersistent* AOwner = nullptr)
        : TqxCustomDBEditDefaultValuesProvider(AOwner) {}
    bool IsDisplayFormatDefined(bool AIsCurrencyAccepted) override;
};

class TqxLookupDBGridColumn : public TqxLookupGridColumn {
    QV_CLASS(TqxLookupDBGridColumn, TqxLookupGridColumn)
public:
    explicit TqxLookupDBGridColumn(TCollection* Collection) : TqxLookupGridColumn(Collection) {}

    // FieldName first, then the inherited settings.
    void Assign(TPersistent* Source) override;

    // The field name of the column's item in the data controller.
    String FieldName();
    void SetFieldName(const String& AValue);
    // The controller's field for the item; nil while the data set has none or is closed.
    TField* Field();
    TqxCustomLookupDBGrid* DBGrid() const;

    void DefaultCaption(String& AText) override;
    TqxEditRepositoryItem* RegisteredRepositoryItem() override;
    Integer DefaultWidth() override;
    TqxLookupGridDefaultValuesProviderClass DefaultValuesProviderClass() override;

private:
    // The name given before the column had a controller item.
    String pendingFieldName_;
};

class TqxLookupDBGridColumns : public TqxLookupGridColumns {
    QV_CLASS(TqxLookupDBGridColumns, TqxLookupGridColumns)
public:
    using TqxLookupGridColumns::TqxLookupGridColumns;

    TqxLookupDBGridColumn* AddColumn() { return static_cast<TqxLookupDBGridColumn*>(Add()); }
    // The first column whose FieldName equals AName, case ignored; nil when none.
    TqxLookupDBGridColumn* ColumnByFieldName(const String& AName) const;
    TqxLookupDBGridColumn* Items(int AIndex) const {
        return static_cast<TqxLookupDBGridColumn*>(TCollection::Items(AIndex));
    }
};

// Created with SyncMode and SyncInserts off; its items are the grid's columns.
class TqxLookupGridDBDataController : public TqxDBDataController {
    QV_CLASS(TqxLookupGridDBDataController, TqxDBDataController)
public:
    explicit TqxLookupGridDBDataController(TPersistent* AOwner);
    ~TqxLookupGridDBDataController() override;
    TObject* GetItem(Integer AIndex) override;
    TqxCustomLookupDBGrid* Grid() const;
    // In grid mode over a sequenced data set the grid's scroll bar follows the data set.
    void SourceCursorMoved(Integer ADistance) override;
};

class TqxCustomLookupDBGrid : public TqxCustomLookupGrid {
    QV_CLASS(TqxCustomLookupDBGrid, TqxCustomLookupGrid)
public:
    explicit TqxCustomLookupDBGrid(TComponent* AOwner);

    TqxLookupGridDBDataController* DBDataController() const {
        return static_cast<TqxLookupGridDBDataController*>(DataController());
    }
    TqxLookupDBGridColumns* Columns() const {
        return static_cast<TqxLookupDBGridColumns*>(TqxCustomLookupGrid::Columns());
    }
    void SetColumns(TqxLookupDBGridColumns* AValue) { TqxCustomLookupGrid::SetColumns(AValue); }
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* AValue);
    String KeyFieldNames() const;
    void SetKeyFieldNames(const String& AValue);

    // Clears the columns and makes one per name of the ";"-separated list.
    void SetListFieldNames(const String& AText);
    // Inside a grid update, one new column per name, in order.
    virtual void CreateColumnsForFields(TStrings* ANames);

    // Points each column's defaults at its field first.
    void DataChanged() override;

protected:
    void InitScrollBarsParameters() override;
    void Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, Integer& AScrollPos) override;

private:
    // Grid mode over a data set that numbers its records.
    bool IsSequencedGridMode();
};

class TqxLookupDBGrid : public TqxCustomLookupDBGrid {
    QV_CLASS(TqxLookupDBGrid, TqxCustomLookupDBGrid)
public:
    explicit TqxLookupDBGrid(TComponent* AOwner) : TqxCustomLookupDBGrid(AOwner) {}
};

// Filter criteria over a small table: columns are the links, rows the records.
#pragma once

#include <vector>

#include "controls/data/storage/filter_criteria.h"
#include "framework/rtl/class_builder.h"

namespace qvtest {

// Gives filter conditions a small in-memory table to read. A column object serves as a condition's
// link, and its position in the criteria's list is both its id and the cell index inside a row. To
// fetch a value, a condition goes to its owning criteria, takes the row by record index and then
// the cell by column index. The criteria owns the columns and deletes them with itself.
struct TestColumn : TObject {
    TestColumn(Integer AIndex, String AName, String ACaption)
        : index(AIndex), name(std::move(AName)), caption(std::move(ACaption)) {}
    Integer index;
    String name;
    String caption;
};

class TestCriteria;

class TestCondition : public TqxFilterCriteriaItem {
    QV_CLASS(TestCondition, TqxFilterCriteriaItem)
public:
    using TqxFilterCriteriaItem::TqxFilterCriteriaItem;
    Variant RecordValue(Integer ARecordIndex) const override;
    String LinkCaption() const override { return Column()->caption; }
    String LinkFieldName() const override { return Column()->name; }
    TestColumn* Column() const { return static_cast<TestColumn*>(Link()); }
};

class TestCriteria : public TqxFilterCriteria {
    QV_CLASS(TestCriteria, TqxFilterCriteria)
public:
    TestCriteria() = default;
    ~TestCriteria() override {
        for (TestColumn* column : columns) delete column;
    }

    TestColumn* AddColumn(const String& AName, const String& ACaption = String()) {
        columns.push_back(
            new TestColumn(static_cast<Integer>(columns.size()), AName, ACaption.empty() ? AName : ACaption));
        return columns.back();
    }
    Integer AddRow(std::vector<Variant> ARow) {
        rows.push_back(std::move(ARow));
        return static_cast<Integer>(rows.size()) - 1;
    }

    // A null link becomes -1, which LinkFromId turns back into null, so a missing column survives
    // the round trip.
    Integer LinkId(TObject* ALink) const override { return ALink ? static_cast<TestColumn*>(ALink)->index : -1; }
    TObject* LinkFromId(Integer AId) const override {
        return AId >= 0 && AId < static_cast<Integer>(columns.size()) ? columns[AId] : nullptr;
    }
    TqxFilterCriteriaItemClass ConditionClass() const override {
        return TqxFilterCriteriaItemClass::Of<TestCondition>();
    }

    std::vector<TestColumn*> columns;
    std::vector<std::vector<Variant>> rows;
};

// Neither index is checked here: the record must exist, and its row must have a cell at this
// column's position.
inline Variant TestCondition::RecordValue(Integer ARecordIndex) const {
    auto* criteria = static_cast<TestCriteria*>(OwnerCriteria());
    return criteria->rows[ARecordIndex][Column()->index];
}

}  // namespace qvtest

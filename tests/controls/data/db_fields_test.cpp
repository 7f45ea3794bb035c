// Data set field routines: values and key values, filter field names, name
// lists, edit and format capabilities; the adapter list's order and lookup; the
// SQL null operators picked for query data sets.
#include "controls/data/db/db_fields.h"

#include <gtest/gtest.h>

#include <memory>

#include "controls/data/db/db_filter_operators.h"
#include "framework/data/field_types.h"
#include "framework/data/record_set.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/datetime.h"
#include "framework/rtl/string_lists.h"
#include "tests/controls/data/filter_fixture.h"

// A data set class named as a query.
class TTestQuery : public TADODataSet {
    // The class adds nothing to TADODataSet, so where the operator test gets different results for
    // the two, only the class itself can be the cause.
    QV_CLASS(TTestQuery, TADODataSet)
public:
    using TADODataSet::TADODataSet;
};
QV_DEFINE_CLASS(TTestQuery) {}

// An adapter class of its own for the list tests.
class TTestAdapter : public TqxDBAdapterItem {
    // UnregisterAdapter is given an adapter class as well as a data set class, so the list test
    // needs one that differs from TqxDBFilterOperatorAdapter.
    QV_CLASS(TTestAdapter, TqxDBAdapterItem)
public:
    using TqxDBAdapterItem::TqxDBAdapterItem;
};
QV_DEFINE_CLASS(TTestAdapter) {}

namespace {

template <class F>
F* AddField(TDataSet* ADataSet, const wchar_t* AName) {
    // The data set is passed as the owner, and nothing here deletes the field. Attaching the field
    // is the separate SetDataSet step below.
    auto* field = new F(ADataSet);
    field->SetFieldName(AName);
    field->SetDataSet(ADataSet);
    return field;
}

class DBFieldsTest : public ::testing::Test {
protected:
    // The fields are added before CreateDataSet, and one row is posted with only ID and First Name
    // filled, so the other three fields are null. The row is left posted, which is why a test that
    // writes values calls Edit first.
    DBFieldsTest() : data(std::make_unique<TADODataSet>(nullptr)) {
        id = AddField<TIntegerField>(data.get(), L"ID");
        name = AddField<TWideStringField>(data.get(), L"First Name");
        when = AddField<TDateTimeField>(data.get(), L"When");
        notes = AddField<TMemoField>(data.get(), L"Notes");
        key = AddField<TStringField>(data.get(), L"Key");
        data->CreateDataSet();
        data->Append();
        id->SetAsInteger(7);
        // A character outside ASCII, so that a lossy narrow conversion between field and Variant
        // would show.
        name->SetAsString(L"\x674E");
        data->Post();
    }

    // The raw field pointers below are valid only as long as this data set lives.
    std::unique_ptr<TADODataSet> data;
    TField* id;
    TField* name;
    TField* when;
    TField* notes;
    TField* key;  // names its key fields
};

TEST_F(DBFieldsTest, ValuesSinglyAndAsKeys) {
    EXPECT_EQ(VarType(GetFieldValue(name)), varOleStr);
    EXPECT_EQ(GetFieldValue(name), Variant(L"\x674E"));
    EXPECT_TRUE(VarIsNull(GetFieldValue(when)));

    // The shape of the result depends on the number of fields: Null for none, the bare value for
    // one, and a zero-based array in field order for two.
    EXPECT_TRUE(VarIsNull(GetFieldValues(data.get(), {})));
    EXPECT_EQ(GetFieldValues(data.get(), {id}), Variant(7));
    const Variant both = GetFieldValues(data.get(), {id, name});
    // Stops the test here if the result is no array, because the bounds and the index below rely
    // on one.
    ASSERT_TRUE(VarIsArray(both));
    EXPECT_EQ(VarArrayLowBound(both, 1), 0);
    EXPECT_EQ(VarArrayHighBound(both, 1), 1);
    EXPECT_EQ(both[1], Variant(L"\x674E"));

    data->Edit();
    // Takes the same shape that GetFieldValues returns: with two fields, element 0 goes to ID and
    // element 1 to First Name.
    SetFieldValues(data.get(), {id, name}, VarArrayOf({8, L"x"}));
    SetFieldValue(when, Variant(EncodeDate(2024, 1, 3) + 0.5));  // a double into a date field
    // With no fields the value is ignored without an error, so ID still reads 8 below.
    SetFieldValues(data.get(), {}, Variant(1));
    data->Post();
    EXPECT_EQ(id->AsInteger(), 8);
    EXPECT_EQ(name->AsString(), L"x");
    EXPECT_EQ(VarType(when->Value()), varDate);
    EXPECT_EQ(when->AsDateTime(), EncodeDate(2024, 1, 3) + 0.5);
}

TEST_F(DBFieldsTest, FilterFieldNames) {
    // A plain identifier stays as it is. A space, a leading digit, a bracket or an empty name
    // brings brackets, and a closing bracket inside the name is doubled: a]b becomes [a]]b].
    const struct {
        const wchar_t* name;
        const wchar_t* quoted;
    } cases[] = {
        {L"Name", L"Name"}, {L"_a1", L"_a1"}, {L"First Name", L"[First Name]"}, {L"1st", L"[1st]"}, {L"a]b", L"[a]]b]"},
        {L"a]", L"[a]]]"},  {L"", L"[]"},
    };
    for (const auto& c : cases) {
        // QuoteFieldName changes its argument in place, so each case works on a copy. Inside the
        // loop this local hides the fixture's field of the same name.
        String name = c.name;
        QuoteFieldName(name);
        EXPECT_EQ(name, c.quoted);
    }
    EXPECT_EQ(GetFilterFieldName(name, false), L"[First Name]");
    // With false, a field's origin takes the place of its name and is used unquoted, dot included.
    // With true, the origin is passed over and the quoted field name is used.
    name->SetOrigin(L"PEOPLE.FIRSTNAME");
    EXPECT_EQ(GetFilterFieldName(name, false), L"PEOPLE.FIRSTNAME");
    EXPECT_EQ(GetFilterFieldName(name, true), L"[First Name]");
    EXPECT_EQ(GetFilterFieldName(nullptr, false), L"");
}

TEST_F(DBFieldsTest, FieldNameLists) {
    EXPECT_EQ(GetFieldNameCount(L" A ; B;C "), 3);
    EXPECT_EQ(GetFieldNameCount(L""), 0);
    EXPECT_FALSE(HasMultipleFieldNames(L"A"));
    EXPECT_FALSE(HasMultipleFieldNames(L""));
    EXPECT_TRUE(HasMultipleFieldNames(L"A;B"));
    TStringList list;
    // The old entry shows that SplitFieldNames replaces the contents of the list: appending would
    // give a count of 4.
    list.Add(L"old");
    SplitFieldNames(L" A ; B;C ", &list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Strings(0), L"A");
    EXPECT_EQ(list.Strings(1), L"B");
    EXPECT_EQ(list.Strings(2), L"C");
    EXPECT_TRUE(IsSameFieldName(L"first name", L"FIRST NAME"));
    EXPECT_FALSE(IsSameFieldName(L"a", L"b"));
}

TEST_F(DBFieldsTest, EditCapabilities) {
    EXPECT_TRUE(CanModifyField(id, false));
    EXPECT_FALSE(CanModifyField(notes, false));  // a memo is not edited as text
    EXPECT_TRUE(CanModifyField(notes, true));
    struct Parser : TObject {
        void SetText(TField*, const String&) {}
    } parser;
    // The handler does nothing; having one assigned is enough to make the memo editable as text.
    notes->SetOnSetText(TFieldSetTextEvent(&parser, &Parser::SetText));
    EXPECT_TRUE(CanModifyField(notes, false));
    id->SetReadOnly(true);
    EXPECT_FALSE(CanModifyField(id, true));
    // ID is one of the key fields below, so leaving it read-only would make the first lookup check
    // fail.
    id->SetReadOnly(false);

    auto lookup = std::make_unique<TStringField>(nullptr);
    EXPECT_FALSE(CanModifyLookupField(lookup.get()));  // no data set
    // The space after the semicolon must not become part of the second name, or When would not be
    // found.
    key->SetKeyFields(L"ID; When");
    EXPECT_TRUE(CanModifyLookupField(key));
    // One read-only key field is enough to block the lookup field, although ID can still be
    // modified.
    when->SetReadOnly(true);
    EXPECT_FALSE(CanModifyLookupField(key));
    // An unknown key field name gives false and must not raise an exception.
    key->SetKeyFields(L"Missing");
    EXPECT_FALSE(CanModifyLookupField(key));
}

// The data set is never created or opened, as these answers need only the field properties. The
// suite has a name of its own because GoogleTest does not allow TEST and TEST_F in one suite.
TEST(DBFields, FormattedFieldsAndCurrency) {
    TADODataSet data(nullptr);
    auto* integer = AddField<TIntegerField>(&data, L"I");
    auto* amount = AddField<TFloatField>(&data, L"F");
    auto* bcd = AddField<TBCDField>(&data, L"B");
    auto* date = AddField<TDateTimeField>(&data, L"D");
    auto* text = AddField<TStringField>(&data, L"S");
    auto* flag = AddField<TBooleanField>(&data, L"L");
    auto* memo = AddField<TMemoField>(&data, L"M");
    auto* total = AddField<TAggregateField>(&data, L"A");

    // True is the more permissive argument, as the boolean field shows below. Unformatted fields
    // are therefore checked with true and formatted ones with false, the harder case for each.
    EXPECT_FALSE(IsFieldFormatted(integer, true));
    integer->SetDisplayFormat(L"0000");
    EXPECT_TRUE(IsFieldFormatted(integer, false));
    EXPECT_FALSE(IsFieldFormatted(amount, true));
    amount->SetCurrency(true);
    EXPECT_TRUE(IsFieldFormatted(amount, false));
    EXPECT_TRUE(UsesCurrencyFormat(amount));
    // A display format takes precedence over the currency flag, which is still set on this field.
    amount->SetDisplayFormat(L"0.00");
    EXPECT_FALSE(UsesCurrencyFormat(amount));
    bcd->SetCurrency(true);
    EXPECT_TRUE(UsesCurrencyFormat(bcd));
    EXPECT_FALSE(UsesCurrencyFormat(integer));
    EXPECT_FALSE(IsFieldFormatted(date, true));
    date->SetDisplayFormat(L"yyyy");
    EXPECT_TRUE(IsFieldFormatted(date, false));
    EXPECT_FALSE(IsFieldFormatted(text, true));
    text->SetEditMask(L"000;0;_");
    EXPECT_TRUE(IsFieldFormatted(text, false));
    EXPECT_TRUE(IsFieldFormatted(flag, true));
    EXPECT_FALSE(IsFieldFormatted(flag, false));
    EXPECT_TRUE(IsFieldFormatted(memo, true));
    EXPECT_FALSE(IsFieldFormatted(total, true));
    total->SetCurrency(true);
    EXPECT_TRUE(IsFieldFormatted(total, false));
}

TEST(DBAdapterList, AncestorsComeFirstWhateverTheOrderOfRegistration) {
    const TDataSetClass base = TDataSetClass::Of<TDataSet>();
    const TDataSetClass records = TDataSetClass::Of<TADODataSet>();
    const TDataSetClass query = TDataSetClass::Of<TTestQuery>();
    const TqxDBAdapterItemClass adapter = TqxDBAdapterItemClass::Of<TTestAdapter>();
    // Ancestors first, descendants first and mixed: all three orders must end in the same list.
    for (const auto& order :
         {std::vector<TDataSetClass>{base, records, query}, std::vector<TDataSetClass>{query, records, base},
          std::vector<TDataSetClass>{records, query, base}}) {
        TqxDBAdapterList list;
        for (const TDataSetClass& c : order) list.RegisterAdapter(c, adapter);
        ASSERT_EQ(list.Count(), 3);
        EXPECT_TRUE(list.Items(0)->DataSetClass() == base);
        EXPECT_TRUE(list.Items(1)->DataSetClass() == records);
        EXPECT_TRUE(list.Items(2)->DataSetClass() == query);
        Integer index = -1;
        EXPECT_TRUE(list.Find(query, index));
        EXPECT_EQ(index, 2);
        EXPECT_TRUE(list.Find(records, index));
        EXPECT_EQ(index, 1);
        // An entry goes only if both its data set class and its adapter class match, so this call
        // leaves all three in place.
        list.UnregisterAdapter(records, TqxDBAdapterItemClass::Of<TqxDBFilterOperatorAdapter>());  // not that class
        EXPECT_EQ(list.Count(), 3);
        list.UnregisterAdapter(records, adapter);
        EXPECT_EQ(list.Count(), 2);
        // Removing the middle entry moves the query entry from index 2 to 1, so an index from an
        // earlier Find is stale.
        EXPECT_TRUE(list.Find(query, index));
        EXPECT_EQ(index, 1);
    }
    // Without an ancestor entry: the place of the lowest descendant entry.
    TqxDBAdapterList list;
    list.RegisterAdapter(query, adapter);
    // Starts at -1 to prove that Find sets the index even when it returns false.
    Integer index = -1;
    EXPECT_FALSE(list.Find(base, index));
    EXPECT_EQ(index, 0);
    EXPECT_THROW(list.Items(1), EListError);
}

TEST(DBFilterOperators, QueriesWriteNullTestsTheSqlWay) {
    TADODataSet records(nullptr);
    TTestQuery query(nullptr);
    TqxDBFilterOperatorAdapter* adapter = FilterOperatorAdapterFor(&query);
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(FilterOperatorAdapterFor(&records), adapter);  // both through the TDataSet entry
    EXPECT_EQ(FilterOperatorAdapterFor(nullptr), nullptr);

    // Both data sets share one adapter, so the replacement depends on the data set passed in: only
    // the query gets the SQL null operators, and its equal operator stays unchanged.
    const struct {
        TDataSet* dataSet;
        TqxFilterOperatorClass given;
        TClass expected;
    } cases[] = {
        {&query, TqxFilterOperatorClass::Of<TqxFilterNullOperator>(), TqxFilterSQLNullOperator::StaticClass()},
        {&query, TqxFilterOperatorClass::Of<TqxFilterNotNullOperator>(), TqxFilterSQLNotNullOperator::StaticClass()},
        {&query, TqxFilterOperatorClass::Of<TqxFilterEqualOperator>(), TqxFilterEqualOperator::StaticClass()},
        {&records, TqxFilterOperatorClass::Of<TqxFilterNullOperator>(), TqxFilterNullOperator::StaticClass()},
    };
    for (const auto& c : cases) {
        // AdjustOperatorClass replaces its argument in place; the copy keeps the given class for
        // the failure message.
        TqxFilterOperatorClass operatorClass = c.given;
        adapter->AdjustOperatorClass(c.dataSet, operatorClass);
        EXPECT_EQ(operatorClass.ClassInfo(), c.expected) << c.given.ClassName();
    }

    qvtest::TestCriteria criteria;
    TqxFilterCriteriaItem* condition = criteria.AddCondition(nullptr, criteria.AddColumn(L"F"), foEqual, Null, L"");
    EXPECT_EQ(TqxFilterSQLNullOperator(condition).ExpressionSymbol(), L"IS");
    EXPECT_EQ(TqxFilterSQLNotNullOperator(condition).ExpressionSymbol(), L"IS NOT");
    // A list of values does not use the IS NOT symbol: the single value 1 becomes the comparison
    // (F = 1), and NOT applies to the parentheses around it.
    EXPECT_EQ(TqxFilterSQLNotNullOperator(condition).ExpandedExpression(VarArrayOf({1})), L"NOT ((F = 1))");
}

}  // namespace

// Filter criteria: group logic, the five options, filter texts of trees, the
// byte stream (round trips, the older form, damaged streams refused with nothing
// changed), removing a link's conditions, change notifications, the value list.
#include "controls/data/storage/filter_criteria.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "controls/editcore/variant_utils.h"
#include "framework/rtl/streams.h"
#include "tests/controls/data/filter_fixture.h"

namespace {

using qvtest::TestColumn;
using qvtest::TestCriteria;

// Counts the notices an OnChanged event sends. Tests bind it through TNotifyEvent and compare
// count before and after a step, so a second notice for one step shows as well as a lost one.
struct ChangeCounter : TObject {
    int count = 0;
    void Changed(TObject*) { ++count; }
};

// The constructor adds both columns before it binds OnChanged, so setting up leaves count alone.
// The column order, Name then Qty, matters to the streams: a condition stores a number for its
// column, four zero bytes for Name, and a second criteria must add its columns in the same order
// to read the same tree.
class FilterCriteriaTest : public ::testing::Test {
protected:
    FilterCriteriaTest() {
        name = criteria.AddColumn(L"Name", L"Customer");
        qty = criteria.AddColumn(L"Qty", L"Quantity");
        criteria.OnChanged = TNotifyEvent(&changes, &ChangeCounter::Changed);
    }

    // Memory belongs to the stream, so the bytes are copied out before the stream goes at the end
    // of the call. Comparing two results of this function is the strictest test of equal trees
    // here, since it covers value types and display texts too.
    std::vector<Byte> Written(TqxFilterCriteria& c) {
        TMemoryStream stream;
        c.WriteConditions(&stream);
        const auto* data = static_cast<const Byte*>(stream.Memory());
        return std::vector<Byte>(data, data + stream.Size());
    }

    // Writing leaves the position at the end, so it has to go back to 0 before the read. An empty
    // vector skips the write and gives ReadConditions a stream of no bytes. A read error passes
    // through to the caller.
    void Read(TqxFilterCriteria& c, const std::vector<Byte>& bytes) {
        TMemoryStream stream;
        if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
        stream.SetPosition(0);
        c.ReadConditions(&stream);
    }

    // A tree of every node kind: (Name like a%) OR NOT AND ((Qty > 5) (Qty between 1, 9)).
    void BuildTree(TqxFilterCriteria& c, TestColumn* n, TestColumn* q) {
        // The lock makes the whole tree one change for OnChanged. Two details are used by other
        // tests: the BETWEEN array mixes an integer with a text, so two value types pass through
        // the stream, and the last condition written has a Null value, so the last byte of the
        // stream is a value tag.
        c.BeginUpdate();
        c.Root()->SetBoolOperatorKind(fboOr);
        c.AddCondition(nullptr, n, foLike, L"a%", L"a%");
        TqxFilterCriteriaItemList* group = c.Root()->AddGroup(fboNotAnd);
        group->AddCondition(q, foGreater, 5, L"5");
        group->AddCondition(q, foBetween, VarArrayOf({1, L"9"}), L"1;9");
        group->AddGroup(fboNotOr)->AddCondition(n, foEqual, Null, L"");
        c.EndUpdate();
    }

    TestCriteria criteria;
    TestColumn* name;
    TestColumn* qty;
    ChangeCounter changes;
};

TEST_F(FilterCriteriaTest, GroupsFoldTheirChildren) {
    const Integer row = criteria.AddRow({L"abc", 3});
    EXPECT_TRUE(criteria.EvaluateRecord(row));  // empty
    // The NOT kinds fold first and negate afterwards: NOT AND over true and false folds to false
    // and passes. The childless fboNotAnd case is the exception, as it passes although negating an
    // AND over nothing would fail it; an empty root lets the record through.
    const struct {
        TqxFilterBoolOperatorKind kind;
        std::vector<bool> children;  // true: a condition that passes
        bool result;
    } cases[] = {
        {fboAnd, {true, true}, true},
        {fboAnd, {true, false}, false},
        {fboOr, {false, true}, true},
        {fboOr, {false, false}, false},
        {fboNotAnd, {true, true}, false},
        {fboNotAnd, {true, false}, true},
        {fboNotAnd, {false, false}, true},
        {fboNotOr, {false, false}, true},
        {fboNotOr, {true, false}, false},
        {fboNotOr, {false, true}, false},
        {fboNotAnd, {}, true},
        {fboNotOr, {true}, false},
    };
    // The record holds 3 in Qty, so "Qty = 3" stands for a child that passes and "Qty <> 3" for
    // one that fails. The root kind is set after Clear so that each case runs with its own kind.
    for (const auto& c : cases) {
        criteria.Clear();
        criteria.Root()->SetBoolOperatorKind(c.kind);
        for (bool passes : c.children) criteria.AddCondition(nullptr, qty, passes ? foEqual : foNotEqual, 3, L"3");
        EXPECT_EQ(criteria.EvaluateRecord(row), c.result) << int(c.kind) << L" " << c.children.size();
    }
}

TEST_F(FilterCriteriaTest, OptionsTable) {
    // The two rows differ in where nothing is stored: the first has a real Null in Qty, the second
    // an empty text in Name. The first serves the ignore-null cases, the second the soft-null
    // ones.
    const Integer text = criteria.AddRow({L"ABC", Null});
    const Integer empty = criteria.AddRow({L"", 7});
    const TqxFilterCriteriaOptions none;
    // Without options a Null record value compares as less than 5, which is why the plain foLess
    // case passes and the ignore-null one does not. The foInList case gives a plain 5 where a list
    // belongs, and that raises the variant error. Keep this case last: the check after the loop
    // uses the condition it leaves behind.
    const struct {
        TqxFilterCriteriaOptions options;
        TqxFilterOperatorKind kind;
        Variant value;
        Integer row;
        bool passes;
    } cases[] = {
        // Case-insensitive compares upper-cased texts, LIKE patterns included.
        {none, foLike, L"a%", text, false},
        {none + fcoCaseInsensitive, foLike, L"a%", text, true},
        {none + fcoCaseInsensitive, foEqual, L"abc", text, true},
        // Ignore-null fails a Null record value unless the operator tests for Null.
        {none, foLess, 5, text, true},
        {none + fcoIgnoreNull, foLess, 5, text, false},
        {none + fcoIgnoreNull, foEqual, Null, text, true},
        // Soft-null counts an empty text as Null.
        {none, foEqual, Null, empty, false},
        {none + fcoSoftNull, foEqual, Null, empty, true},
        {none + fcoSoftNull, foNotEqual, Null, empty, false},
        // Soft-compare turns a variant error into "does not pass".
        {none + fcoSoftCompare, foInList, 5, text, false},
    };
    for (const auto& c : cases) {
        criteria.Clear();
        criteria.SetOptions(c.options);
        // Texts on the Name column, numbers on Qty.
        TestColumn* column = VarIsStr(c.value) || c.kind == foLike ? name : qty;
        // A test for Null has to look at the column that is blank in its row: Qty for the row
        // {ABC, Null}, Name for the row with the empty text. The default choice above would send
        // both to Qty, and the second row holds 7 there.
        if (c.kind == foEqual && VarIsNull(c.value)) column = c.row == text ? qty : name;
        if (c.kind == foNotEqual) column = name;
        if (c.kind == foInList) column = name;
        criteria.AddCondition(nullptr, column, c.kind, c.value, L"");
        EXPECT_EQ(criteria.EvaluateRecord(c.row), c.passes)
            << criteria.FilterExpression() << L" options " << c.options.Bits();
    }
    // Without soft-compare the error comes through.
    criteria.SetOptions(none);
    // The criteria still hold the condition of the last table case, the list operator with the
    // value 5 on Name. Only the options have changed, so the same evaluation that returned false
    // now throws.
    EXPECT_THROW(criteria.EvaluateRecord(text), EVariantError);
}

TEST_F(FilterCriteriaTest, TreeTexts) {
    criteria.AddCondition(nullptr, name, foEqual, L"abc", L"abc");
    criteria.AddCondition(nullptr, qty, foGreater, 5, L"5");
    // The expression uses the column's first name and quotes text values, while the caption below
    // uses the second name and the display text of each condition, without quotes.
    EXPECT_EQ(criteria.FilterExpression(), L"(Name = 'abc') AND (Qty > 5)");
    // This option replaces the operator signs in the caption with words, "=" with "equals" and ">"
    // with "is greater than". It is cleared again before the tree below, whose caption expects the
    // signs.
    criteria.SetOptions(TqxFilterCriteriaOptions() + fcoShowOperatorDescription);
    EXPECT_EQ(criteria.FilterCaption(), L"(Customer equals abc) and (Quantity is greater than 5)");

    criteria.Clear();
    criteria.SetOptions(TqxFilterCriteriaOptions());
    BuildTree(criteria, name, qty);
    // A negated group is written as NOT around its parenthesised children, so the inner NOT OR
    // group with a single condition ends up with doubled parentheses. BETWEEN shows the types of
    // its bounds: 1 is a number, '9' a text.
    EXPECT_EQ(criteria.FilterExpression(),
              L"(Name LIKE 'a%') OR (NOT ((Qty > 5) AND (Qty BETWEEN 1 AND '9') AND (NOT ((Name = NULL)))))");
    EXPECT_EQ(criteria.FilterCaption(),
              L"(Customer LIKE a%) or (not ((Quantity > 5) and (Quantity between 1 and 9) and (not ((Customer = "
              L"blank)))))");
}

TEST_F(FilterCriteriaTest, ChangesAreAnnouncedOncePerLock) {
    // Three changes of different sorts, a condition, a group and a wildcard, are made under one
    // lock and give one notice when it ends. The wildcard is then '*', so setting '*' again is no
    // change, while RestoreDefaults has something to undo and gives the second notice.
    criteria.BeginUpdate();
    criteria.AddCondition(nullptr, name, foEqual, L"a", L"a");
    criteria.Root()->AddGroup(fboOr);
    criteria.SetPercentWildcard(L'*');
    EXPECT_EQ(changes.count, 0);
    criteria.EndUpdate();
    EXPECT_EQ(changes.count, 1);
    criteria.SetPercentWildcard(L'*');  // unchanged: no notice
    EXPECT_EQ(changes.count, 1);
    criteria.RestoreDefaults();
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(criteria.PercentWildcard(), L'%');
    criteria.RemoveConditionsOfLink(qty);  // nothing removed: no notice
    EXPECT_EQ(changes.count, 2);
}

TEST_F(FilterCriteriaTest, WriteThenReadGivesTheSameTree) {
    BuildTree(criteria, name, qty);
    const std::vector<Byte> bytes = Written(criteria);
    // The size is asserted first because the comparison below reads nine bytes from the vector.
    // The count in the header covers the root's direct children only: the LIKE condition and the
    // NOT AND group, hence 2, low byte first.
    ASSERT_GE(bytes.size(), 9u);
    EXPECT_EQ(std::memcmp(bytes.data(), "\xFF\xFF\xFF\xFF\x01\x02\x00\x00\x00", 9), 0);  // marker, OR, 2 children

    TestCriteria copy;
    copy.AddColumn(L"Name");
    copy.AddColumn(L"Qty");
    // The target starts with a condition of its own, so equal bytes after the read prove that
    // reading replaces the tree and does not add to it.
    copy.AddCondition(nullptr, copy.columns[0], foEqual, 1, L"");  // replaced by the read
    Read(copy, bytes);
    EXPECT_EQ(Written(copy), bytes);
    EXPECT_TRUE(copy.IsEqual(&criteria));
    EXPECT_EQ(copy.FilterExpression(), criteria.FilterExpression());
    EXPECT_TRUE(criteria.IsEqual(&criteria));

    // Assign copies the tree and the settings; OnChanged does not decide equality.
    TestCriteria assigned;
    assigned.AddColumn(L"Name");
    assigned.AddColumn(L"Qty");
    criteria.SetTranslateIn(true);
    // Assign takes the handler along with the tree and the settings, so from here both criteria
    // notify the same counter. Clearing the handler on one side then shows that IsEqual leaves it
    // out.
    assigned.Assign(&criteria);
    EXPECT_TRUE(assigned.IsEqual(&criteria));
    EXPECT_TRUE(assigned.TranslateIn());
    EXPECT_TRUE(assigned.OnChanged == criteria.OnChanged);
    assigned.OnChanged = nullptr;
    EXPECT_TRUE(assigned.IsEqual(&criteria));
}

TEST_F(FilterCriteriaTest, SettingsTravelThroughTheComponentStream) {
    criteria.SetOptions(TqxFilterCriteriaOptions() + fcoCaseInsensitive + fcoIgnoreNull);
    criteria.SetPercentWildcard(L'*');
    criteria.SetMaxValueListCount(40);
    TMemoryStream stream;
    criteria.SaveToStream(&stream);
    stream.SetPosition(0);
    TestCriteria loaded;
    ChangeCounter loadedChanges;
    // The handler is bound before loading, so the single notice expected below covers the whole
    // load, although the options, the wildcard and the list limit all differ from a fresh object.
    // The underscore wildcard was not touched and must come back as its default.
    loaded.OnChanged = TNotifyEvent(&loadedChanges, &ChangeCounter::Changed);
    loaded.LoadFromStream(&stream);
    EXPECT_EQ(loaded.Options(), criteria.Options());
    EXPECT_EQ(loaded.PercentWildcard(), L'*');
    EXPECT_EQ(loaded.UnderscoreWildcard(), L'_');
    EXPECT_EQ(loaded.MaxValueListCount(), 40);
    EXPECT_EQ(loadedChanges.count, 1);
}

TEST_F(FilterCriteriaTest, TheOlderFormWithoutMarkerReadsWithAnAndRoot) {
    // The root starts as NOT OR so that the AND found after the read must come from the reader and
    // cannot be left over from before.
    criteria.Root()->SetBoolOperatorKind(fboNotOr);
    criteria.AddCondition(nullptr, qty, foLess, 300, L"300");
    std::vector<Byte> bytes = Written(criteria);
    // Dropping the 4-byte marker and the kind byte leaves the child count in front, which is how
    // the older form begins. The marker reads as -1, which is no valid count, so the reader can
    // tell the two forms apart.
    bytes.erase(bytes.begin(), bytes.begin() + 5);  // marker and root kind
    Read(criteria, bytes);
    EXPECT_EQ(criteria.Root()->BoolOperatorKind(), fboAnd);
    EXPECT_EQ(criteria.FilterExpression(), L"(Qty < 300)");
}

TEST_F(FilterCriteriaTest, DamagedStreamsAreRefusedAndChangeNothing) {
    BuildTree(criteria, name, qty);
    // These bytes serve twice: the damaged streams are made from them, and after each refused read
    // the criteria must still write exactly the same bytes.
    const std::vector<Byte> good = Written(criteria);
    // A group node: flag 1, kind, 4-byte count.
    auto nested = [](int depth) {
        // The header gives the root one child, and each round adds a group that announces one
        // child of its own, six bytes per level. The innermost count must then be set to 0, or the
        // reader would look for a child past the end. The depth has to be at least 1, as with 0
        // the patch would hit the root's own count.
        std::vector<Byte> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 0};
        for (int i = 0; i < depth; ++i) bytes.insert(bytes.end(), {1, 0, 1, 0, 0, 0});
        bytes[bytes.size() - 4] = 0;  // the innermost group is empty
        return bytes;
    };
    // Offsets into `good`: 9 is the first node (the LIKE condition): flag, kind.
    auto patched = [&](size_t at, Byte value) {
        std::vector<Byte> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    auto truncated = [&](size_t length) { return std::vector<Byte>(good.begin(), good.begin() + length); };
    // An AND root with one condition on Name (empty display value) whose value is AValue's bytes.
    auto condition = [](const std::vector<Byte>& AValue) {
        // The ten bytes after the header are flag 0, operator kind 0, a 4-byte display length of 0
        // and the 4-byte column number 0. The value therefore starts at position 19, and an
        // array's count at 20, which is the position the array case below expects.
        std::vector<Byte> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        bytes.insert(bytes.end(), AValue.begin(), AValue.end());
        return bytes;
    };
    // A value array of ACount elements (tag 1, count as a 1-byte integer) holding one Null.
    auto list = [](Byte ACount) { return std::vector<Byte>{1, 2, ACount, 0}; };
    // Each round opens an array of one element, and the final 0 is a Null inside the innermost
    // array. A depth of 2 gives 1 2 1 1 2 1 0.
    auto deepList = [](int ADepth) {
        std::vector<Byte> bytes;
        for (int i = 0; i < ADepth; ++i) bytes.insert(bytes.end(), {1, 2, 1});
        bytes.push_back(0);
        return bytes;
    };
    // The position in a message is where the faulty field begins, not where the data ends. Cutting
    // to 12 bytes reports position 5, the root's child count, because the 3 bytes left after the
    // header cannot hold two nodes. Byte 8 is the high byte of that count, so 0x10 there makes it
    // huge and 0x80 makes it negative. The last byte is the tag of the Null value, so one case
    // cuts it off and another turns it into an unknown tag.
    const struct {
        const char* what;
        std::vector<Byte> bytes;
        const wchar_t* message;
    } cases[] = {
        {"empty", {}, L"at position 0"},
        {"cut in the first node", truncated(12), L"at position 5"},
        {"cut in the last value", truncated(good.size() - 1), L"at position"},
        {"root kind 4", patched(4, 4), L"group kind 4 at position 4"},
        {"operator kind 26", patched(10, 26), L"operator kind 26 at position 10"},
        {"operator kind 255", patched(10, 255), L"operator kind 255"},
        {"node flag 2", patched(9, 2), L"node flag 2 at position 9"},
        {"count larger than the data", patched(8, 0x10), L"at position 5"},
        {"negative count", patched(8, 0x80), L"at position 5"},
        {"nesting too deep", nested(kqxMaxFilterNesting + 1), L"nested deeper"},
        {"display value longer than the data", patched(11, 0x7F), L"length 127 at position 11"},
        {"unknown value tag", patched(good.size() - 1, 200), L"unknown value tag 200 at position"},
        {"value array longer than the data", condition(list(0x7F)), L"length 127 at position 20"},
        {"value arrays nested too deep", condition(deepList(40)), L"nested deeper than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = changes.count;
        try {
            // The read has to throw EReadError; arriving at the next line counts as a failure.
            // Both checks after the catch matter: the tree must be intact, and listeners must not
            // have been told of a change that did not happen.
            Read(criteria, c.bytes);
            ADD_FAILURE() << "read";
        } catch (const EReadError& e) {
            EXPECT_NE(String(e.Message()).find(c.message), String::npos) << e.Message();
        }
        EXPECT_EQ(Written(criteria), good);
        EXPECT_EQ(changes.count, before);
    }
    // Nesting up to the bound reads.
    Read(criteria, nested(kqxMaxFilterNesting - 1));
    // The criteria now hold the deep chain: one group under the root, each group containing the
    // next. Writing it back byte for byte shows that no level was lost.
    EXPECT_EQ(criteria.Root()->Count(), 1);
    EXPECT_EQ(Written(criteria), nested(kqxMaxFilterNesting - 1));
}

TEST_F(FilterCriteriaTest, ArrayValuesReadFromAStreamShowAsTheirElements) {
    // The writer stores any array value; what a stream brings back is shown, an
    // array as the list of its elements (nested ones in their own parentheses).
    const Variant pair = VarArrayOf({1, 2});
    // The operators treat an array differently. BETWEEN writes "a AND b" for a pair, so arrays of
    // three and of one fall back to the plain list. foEqual with a one-element array shows a
    // comparison with that element, in parentheses of its own, which gives the doubled ones in the
    // last case.
    const struct {
        TqxFilterOperatorKind kind;
        Variant value;
        const wchar_t* expression;
    } cases[] = {
        {foLess, pair, L"(Qty < (1, 2))"},
        {foLike, VarArrayOf({L"a%", L"b"}), L"(Qty LIKE ('a%', 'b'))"},
        {foNotLike, VarArrayOf({}), L"(Qty NOT LIKE ())"},
        {foInList, VarArrayOf({1, pair}), L"(Qty IN (1, (1, 2)))"},
        {foBetween, VarArrayOf({1, 2, 3}), L"(Qty BETWEEN (1, 2, 3))"},
        {foBetween, VarArrayOf({7}), L"(Qty BETWEEN (7))"},
        {foEqual, VarArrayOf({pair}), L"((Qty = (1, 2)))"},
    };
    for (bool translate : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << (translate ? ", translated" : ""));
            TestCriteria written;
            written.AddCondition(nullptr, written.AddColumn(L"Qty"), c.kind, c.value, L"shown");
            TestCriteria read;
            read.AddColumn(L"Qty");
            read.SetTranslateBetween(translate);
            read.SetTranslateIn(translate);
            Read(read, Written(written));
            EXPECT_EQ(Written(read), Written(written));
            // Exact texts are expected only with both translate settings off. With them on, the
            // test asks just that the expression and the caption can be made, with operator signs
            // and with descriptions.
            if (!translate) {
                EXPECT_EQ(read.FilterExpression(), c.expression);
            }
            EXPECT_NO_THROW(read.FilterExpression());
            EXPECT_NO_THROW(read.FilterCaption());
            read.SetOptions(TqxFilterCriteriaOptions() + fcoShowOperatorDescription);
            EXPECT_NO_THROW(read.FilterCaption());
        }
    }
}

TEST_F(FilterCriteriaTest, RemovingALinksConditionsTidiesGroups) {
    // Root AND: (Name = a), group OR [(Qty = 1), group AND [(Qty = 2)]], group OR [(Name = b), (Qty = 3)]
    criteria.AddCondition(nullptr, name, foEqual, L"a", L"a");
    TqxFilterCriteriaItemList* first = criteria.Root()->AddGroup(fboOr);
    first->AddCondition(qty, foEqual, 1, L"1");
    first->AddGroup(fboAnd)->AddCondition(qty, foEqual, 2, L"2");
    TqxFilterCriteriaItemList* second = criteria.Root()->AddGroup(fboOr);
    second->AddCondition(name, foEqual, L"b", L"b");
    second->AddCondition(qty, foEqual, 3, L"3");
    const int before = changes.count;

    // With Qty = 1 gone, the first group has one child left, the AND group, which moves to the end
    // of the root and goes once Qty = 2 is removed from it. The second group loses Qty = 3 and
    // hands (Name = b) to the root. All of this is one notice.
    criteria.RemoveConditionsOfLink(qty);
    // Empty groups went; the group left with (Name = b) was dissolved to the end of the root.
    EXPECT_EQ(criteria.FilterExpression(), L"(Name = 'a') AND (Name = 'b')");
    EXPECT_EQ(changes.count, before + 1);
    EXPECT_EQ(criteria.FindConditionByLink(qty), nullptr);

    criteria.RemoveConditionsOfLink(name);
    EXPECT_TRUE(criteria.IsEmpty());
    EXPECT_FALSE(criteria.HasContent());
    // IsEmpty and HasContent are not opposites: a root without conditions still has content when
    // its kind is not the default AND.
    criteria.Root()->SetBoolOperatorKind(fboNotAnd);
    EXPECT_TRUE(criteria.HasContent());
}

// Trees in a short notation: k1 and x2 are conditions of the columns k and x
// (equal to 1, 2), (...) an AND group, [...] an OR group; the root's children
// stand alone.
void ParseCriteriaTree(TestCriteria& ACriteria, TqxFilterCriteriaItemList* AGroup, const std::string& AText,
                       size_t& AAt) {
    // AAt is shared by reference through the recursion. A closing bracket returns to the caller,
    // which goes on right behind it; for "[k1] k2" the inner call reads k1 and "]", and the outer
    // one then reads k2 into the root. The kind of a closing bracket is not compared with the
    // opening one.
    while (AAt < AText.size()) {
        const char c = AText[AAt++];
        if (c == ' ') continue;
        if (c == ')' || c == ']') return;
        if (c == '(' || c == '[') {
            ParseCriteriaTree(ACriteria, AGroup->AddGroup(c == '(' ? fboAnd : fboOr), AText, AAt);
            continue;
        }
        int value = 0;
        while (AAt < AText.size() && std::isdigit(static_cast<unsigned char>(AText[AAt])))
            value = value * 10 + (AText[AAt++] - '0');
        // Digits were gathered from left to right, so k12 gives 1 * 10 + 2 = 12. The column is
        // found by place, so the criteria must have k added first and x second; a letter other
        // than k means x.
        AGroup->AddCondition(ACriteria.columns[c == 'k' ? 0 : 1], foEqual, value, L"");
    }
}

// Writes a tree back in the notation the parser reads, so that parsing and describing return the
// same text. Only OR gets square brackets; a NOT group would look like an AND group, so use it
// just for trees of these two kinds.
std::string DescribeCriteriaTree(const TqxFilterCriteriaItemList* AGroup) {
    std::string text;
    for (Integer i = 0; i < AGroup->Count(); ++i) {
        if (i > 0) text += ' ';
        TqxCustomFilterCriteriaItem* child = AGroup->Items(i);
        if (child->IsGroup()) {
            auto* group = static_cast<TqxFilterCriteriaItemList*>(child);
            const bool isOr = group->BoolOperatorKind() == fboOr;
            text += (isOr ? "[" : "(") + DescribeCriteriaTree(group) + (isOr ? "]" : ")");
        } else {
            auto* condition = static_cast<qvtest::TestCondition*>(child);
            text += (condition->Column()->name == L"k" ? "k" : "x") + std::to_string(condition->Value().AsInteger());
        }
    }
    return text;
}

// Removing the conditions of x in one go gives the tree that finding the first,
// freeing it and tidying its group, again and again, gives.
TEST(FilterCriteriaRemoval, OneWalkTidiesAsConditionByConditionWould) {
    // Three long texts for the large cases: many is "k1 x1 k2 x2 ...", manyKept the same without
    // the x conditions, allX the x conditions alone.
    std::string many, manyKept, allX;
    for (int i = 1; i <= 1000; ++i) {
        many += (i > 1 ? " k" : "k") + std::to_string(i) + " x" + std::to_string(i);
        manyKept += (i > 1 ? " k" : "k") + std::to_string(i);
        allX += (i > 1 ? " x" : "x") + std::to_string(i);
    }
    // Only the group that loses a condition is dissolved when one child is left. In "[x1 (x2) k1]
    // k2" removing x1 leaves two children, and removing x2 empties the inner group; its parent is
    // then down to k1 but stays. In "[x1 (x2 k1)] k2" removing x1 leaves one child, so (x2 k1)
    // moves behind k2; removing x2 there leaves k1 alone, and it moves up as well: "k2 k1".
    const struct {
        const char* what;
        std::string tree, left;
    } cases[] = {
        {"groups left empty go, one left with one child is dissolved", "k1 [x1 (x2)] [k2 x3]", "k1 k2"},
        {"a group an emptied group leaves with one child stays", "[x1 (x2) k1] k2", "[k1] k2"},
        {"a dissolved group's child goes to the end and is searched there", "[x1 (x2 k1 k3)] k2", "k2 (k1 k3)"},
        {"dissolved twice over", "[x1 (x2 k1)] k2", "k2 k1"},
        {"a child already searched goes to the end", "[(k1 k3) x1] k2", "k2 (k1 k3)"},
        {"emptied up to the root", "((x1)) k1", "k1"},
        {"the root is never tidied", "x1 x2 k1", "k1"},
        {"an empty group is a child like another", "[k1 x1 ()]", "[k1 ()]"},
        {"nothing of x", "k1 [k2 ()]", "k1 [k2 ()]"},
        {"every other of a thousand", "[" + many + "]", "[" + manyKept + "]"},
        {"all of a thousand", "k0 [" + allX + "]", "k0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestCriteria criteria;
        criteria.AddColumn(L"k");
        TestColumn* x = criteria.AddColumn(L"x");
        size_t at = 0;
        ParseCriteriaTree(criteria, criteria.Root(), c.tree, at);
        // Checks the parser before the removal is judged, so a misread notation does not pass for
        // a fault of the removal. The handler is bound only afterwards, so building the tree is
        // not counted.
        ASSERT_EQ(DescribeCriteriaTree(criteria.Root()), c.tree);
        ChangeCounter changes;
        criteria.OnChanged = TNotifyEvent(&changes, &ChangeCounter::Changed);
        criteria.RemoveConditionsOfLink(x);
        EXPECT_EQ(DescribeCriteriaTree(criteria.Root()), c.left);
        EXPECT_EQ(changes.count, c.tree == c.left ? 0 : 1);  // one notice for all, none for nothing
        EXPECT_EQ(criteria.FindConditionByLink(x), nullptr);
    }
}

TEST_F(FilterCriteriaTest, NullValuesShowBlank) {
    // A Null value picks the operator's class: foEqual becomes a null test and foNotLike a
    // not-null test. An empty display text is replaced by "blank", whereas a given one such as
    // "none" is kept.
    TqxFilterCriteriaItem* equal = criteria.AddCondition(nullptr, name, foEqual, Null, L"");
    EXPECT_TRUE(equal->Operator()->InheritsFrom(TqxFilterNullOperator::StaticClass()));
    EXPECT_EQ(equal->DisplayValue(), L"blank");
    TqxFilterCriteriaItem* like = criteria.AddCondition(nullptr, name, foNotLike, Null, L"none");
    EXPECT_EQ(like->Operator()->ClassType(), TqxFilterNotNullOperator::StaticClass());
    EXPECT_EQ(like->DisplayValue(), L"none");
}

TEST_F(FilterCriteriaTest, ValueListKeepsItsOrder) {
    // Values are sorted as they are added, and the second 2 is dropped. Recently used entries go
    // to the front in the order they were added, and the list puts in the separator itself, which
    // makes 8 entries out of 8 calls with one duplicate.
    TqxFilterValueList list(&criteria);
    for (int v : {3, 1, 2}) list.AddEntry(fviValue, v, std::to_wstring(v));
    list.AddEntry(fviValue, 2, L"2");
    list.AddEntry(fviAll, Null, L"(All)");
    list.AddEntry(fviBlanks, Null, L"(Blanks)");
    list.AddEntry(fviMRU, 7, L"7");
    list.AddEntry(fviMRU, 8, L"8");
    const std::vector<std::pair<TqxFilterValueItemKind, Variant>> expected = {
        {fviMRU, 7},       {fviMRU, 8},   {fviMRUSeparator, Null}, {fviAll, Null},
        {fviBlanks, Null}, {fviValue, 1}, {fviValue, 2},           {fviValue, 3}};
    ASSERT_EQ(list.Count(), static_cast<Integer>(expected.size()));
    for (Integer i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.Items(i).Kind, expected[i].first) << i;
        EXPECT_TRUE(VariantsEqual(list.Items(i).Value, expected[i].second)) << i;
    }
    Integer index = -1;
    EXPECT_TRUE(list.FindEntry(8, L"", index));
    EXPECT_EQ(index, 1);
    // A failed search still sets index, here to 8, the list's count, because 5 would belong behind
    // the last value 3.
    EXPECT_FALSE(list.FindEntry(5, L"", index));
    EXPECT_EQ(index, 8);

    // Which entry a column shows for a condition.
    EXPECT_EQ(list.EntryIndexFor(criteria.AddCondition(nullptr, qty, foEqual, 2, L"2")), 6);
    // A value that is not listed falls back to the (All) entry at 3, and a test for Null finds
    // (Blanks) at 4. A condition the list cannot express, such as "not Null", gives -1, as does
    // having no condition.
    EXPECT_EQ(list.EntryIndexFor(criteria.AddCondition(nullptr, qty, foEqual, 9, L"9")), 3);
    EXPECT_EQ(list.EntryIndexFor(criteria.AddCondition(nullptr, qty, foEqual, Null, L"")), 4);
    EXPECT_EQ(list.EntryIndexFor(criteria.AddCondition(nullptr, qty, foNotEqual, Null, L"")), -1);
    EXPECT_EQ(list.EntryIndexFor(nullptr), -1);

    // A full list takes no more values.
    TqxFilterValueList small(&criteria);
    // The limit is read from the criteria when an entry is added, so it applies to a list that
    // already exists. (All) counts towards it: with 1 the list is full at two and 5 is refused,
    // until the last argument, true, adds it regardless.
    criteria.SetMaxValueListCount(2);
    small.AddEntry(fviAll, Null, L"(All)");
    small.AddEntry(fviValue, 1, L"1");
    small.AddEntry(fviValue, 5, L"5");
    EXPECT_EQ(small.Count(), 2);
    small.AddEntry(fviValue, 5, L"5", true);
    EXPECT_EQ(small.Count(), 3);
}

}  // namespace

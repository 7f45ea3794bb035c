/*
 * Checks which script values may be assigned to which variables, and how a type name becomes a
 * type code and a type code becomes text. Typed builds the variables that IsCompatible compares,
 * and a FakeScope answers the lookups of type names. Assignment is tested first by code alone,
 * then by ancestry for classes and by name for enumerations.
 */
#include "script/core/type_rules.h"

#include <gtest/gtest.h>

#include "framework/rtl/class_builder.h"
#include "tests/script/script_scope_fixture.h"

namespace {

// Together with the two classes below this gives one related pair and one outsider: TDog descends
// from TAnimal, while TStone shares only TObject with them.
class TAnimal : public TObject {
    QV_CLASS(TAnimal, TObject)
};
class TDog : public TAnimal {
    QV_CLASS(TDog, TAnimal)
};
class TStone : public TObject {
    QV_CLASS(TStone, TObject)
};

}  // namespace

// Names from the unnamed namespace stay visible in the rest of the file, so the definitions can
// stand outside it.
QV_DEFINE_CLASS(TAnimal) {}
QV_DEFINE_CLASS(TDog) {}
QV_DEFINE_CLASS(TStone) {}

namespace {

TscCustomVariable Typed(TscTypeCode code, const String& typeName = L"") { return {L"v", typeName, code}; }

TEST(ScriptTypeRules, AssignmentCompatibilityByTypeCode) {
    // Row: the target; the letters: the sources it accepts, in code order
    // I(nteger) B(oolean) F(loat) C(har) S(tring) c(lass) A(rray) V(ariant) E(num) K (constructor).
    const struct {
        TscTypeCode target;
        const char* accepts;
    } rows[] = {
        {tcInteger, "I      V E "}, {tcBoolean, " B     V   "},
        {tcFloat, "I F    V   "},   {tcChar, "   C S V   "},
        {tcString, "   C S V   "},  {tcClass, "       V   "},  // classes need registered host classes, below
        {tcArray, "      A V  "},   {tcVariant, "I B F C S c A V E K"},
        {tcEnum, "I      V E "},    {tcConstructor, "           "},
    };
    // Indexed directly by type code, so the order must follow the enumeration from zero; a code
    // inserted in the middle would shift the letters after it.
    const char letters[] = "IBFCScAVEK";
    scripttest::FakeScope scope;
    for (const auto& row : rows) {
        const String rowText(row.accepts, row.accepts + strlen(row.accepts));
        for (int source = tcInteger; source <= tcConstructor; ++source) {
            const bool expected = rowText.find(static_cast<WideChar>(letters[source])) != String::npos;
            // Enums and classes of the same name, so only the codes decide.
            EXPECT_EQ(IsCompatible(Typed(row.target, L"TFontStyle"),
                                   Typed(static_cast<TscTypeCode>(source), L"TFontStyle"), &scope),
                      expected)
                << "target " << int(row.target) << ", source " << source;
        }
    }
}

// Both names must be registered in the scope, and their case is ignored. TUnknown is refused as a
// target and as a source.
TEST(ScriptTypeRules, ClassesAcceptTheirDescendantsOnly) {
    scripttest::FakeScope scope;
    scope.AddClass(TAnimal::StaticClass());
    scope.AddClass(TDog::StaticClass());
    scope.AddClass(TStone::StaticClass());
    const struct {
        const wchar_t* target;
        const wchar_t* source;
        bool accepted;
    } cases[] = {
        {L"TAnimal", L"TDog", true},   {L"TAnimal", L"TAnimal", true}, {L"tanimal", L"TDOG", true},
        {L"TDog", L"TAnimal", false},  {L"TAnimal", L"TStone", false}, {L"TAnimal", L"TUnknown", false},
        {L"TUnknown", L"TDog", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsCompatible(Typed(tcClass, c.target), Typed(tcClass, c.source), &scope), c.accepted)
            << ToUtf8(c.target) << " <- " << ToUtf8(c.source);
    }
    // TDog does descend from TAnimal, but without a scope the names cannot be resolved to classes,
    // so the answer is no.
    EXPECT_FALSE(IsCompatible(Typed(tcClass, L"TAnimal"), Typed(tcClass, L"TDog"), nullptr));
}

// The two names ending in A and B differ only at character 33 and count as equal. Cutting the base
// to 31 characters drops one that is compared, so that pair differs. Names alone decide, which is
// why no scope is needed.
TEST(ScriptTypeRules, EnumerationsMatchByNameInTheirFirst32Characters) {
    const String base = L"TAVeryLongEnumerationTypeName_32";  // 32 characters
    const struct {
        String target, source;
        bool accepted;
    } cases[] = {
        {L"TFontStyle", L"TFontStyle", true}, {L"TFontStyle", L"tfontstyle", true},
        {L"TFontStyle", L"TPenStyle", false}, {base + L"A", base + L"B", true},
        {base, base.substr(0, 31), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsCompatible(Typed(tcEnum, c.target), Typed(tcEnum, c.source), nullptr), c.accepted)
            << ToUtf8(c.target) << " <- " << ToUtf8(c.source);
    }
}

// tcClass is also the answer for an unknown name, an empty name or a missing scope, even for
// "Integer". The code alone therefore does not prove that such a class exists.
TEST(ScriptTypeRules, TypeCodesComeFromTheScope) {
    scripttest::FakeScope scope;
    EXPECT_EQ(TypeCodeOf(L"integer", &scope), tcInteger);
    EXPECT_EQ(TypeCodeOf(L"TFontStyle", &scope), tcEnum);
    EXPECT_EQ(TypeCodeOf(L"TNotRegistered", &scope), tcClass);
    EXPECT_EQ(TypeCodeOf(L"", &scope), tcClass);
    EXPECT_EQ(TypeCodeOf(L"Integer", nullptr), tcClass);
}

// TFoo is passed for every code, to show that only classes and enumerations print their type name.
// A constructor prints as Variant.
TEST(ScriptTypeRules, TypeTexts) {
    const struct {
        TscTypeCode code;
        const wchar_t* text;
    } cases[] = {{tcInteger, L"Integer"}, {tcBoolean, L"Boolean"},    {tcFloat, L"Extended"}, {tcChar, L"Char"},
                 {tcString, L"String"},   {tcClass, L"Class TFoo"},   {tcArray, L"Array"},    {tcVariant, L"Variant"},
                 {tcEnum, L"TFoo"},       {tcConstructor, L"Variant"}};
    for (const auto& c : cases) EXPECT_EQ(Typed(c.code, L"TFoo").TypeText(), c.text) << int(c.code);
}

}  // namespace

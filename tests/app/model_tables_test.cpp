/*
 * Checks the fixed tables of frequency bands and radio models and the functions that choose from
 * them. The band text joins the two tables: a one-byte code gives a text, and the text gives the
 * model that offers it. SetModelByBand leaves the chosen model, band and limits in the shared
 * AppState, where the tests read them, and WriteIdentBlock turns the selection back into a code in
 * the image. Texts match only character for character, padding spaces included, and a lookup that
 * fails gives a fallback or nullptr.
 */
#include "tests/app/app_fixture.h"

#include <iterator>
#include <vector>

#include "framework/rtl/string_lists.h"

namespace {

class ModelTablesTest : public AppFixture {};

TEST_F(ModelTablesTest, TablesHoldTheFixedContents) {
    ASSERT_EQ(BandTable->Count(), 14);
    EXPECT_EQ(BandTable->Text(0), L" 27 -  72MHz");
    EXPECT_EQ(BandTable->CodeOf(L" 27 -  72MHz"), 253);
    EXPECT_EQ(BandTable->CodeOf(L"470 - 650MHz"), 246);
    EXPECT_EQ(BandTable->CodeOf(L"27 - 72MHz"), 253);  // not in the table: the first entry's code
    EXPECT_EQ(BandTable->TextOf(249), L"440 - 480MHz");
    // 7 is no code of the table, so the answer is the fallback band, the one that code 249 names.
    // The two directions fall back differently: an unknown text gives 253, the code of the first
    // row.
    EXPECT_EQ(BandTable->TextOf(7), L"440 - 480MHz");
    EXPECT_EQ(BandTable->TextOf(243), L"216 - 223MHz");

    ASSERT_EQ(ModelTable->Count(), 2);
    EXPECT_EQ(ModelTable->Item(2), nullptr);
    EXPECT_EQ(ModelTable->Item(-1), nullptr);
    // Both models carry the code QVMA, so a search by code can only give the first one. Telling
    // UHF from VHF takes the name or the band.
    EXPECT_EQ(ModelTable->FindByCode(L"QVMA"), ModelTable->Item(0));
    EXPECT_EQ(ModelTable->FindByCode(L"QVMB"), nullptr);
    EXPECT_EQ(ModelTable->FindByBand(L"150 - 174MHz"), ModelTable->Item(1));
    EXPECT_EQ(ModelTable->FindByBand(L" 27 -  72MHz"), nullptr);
    EXPECT_EQ(ModelTable->FindByName(L"QV-420(VHF)"), ModelTable->Item(1));
    TStringList names;
    // The entry put in beforehand must be gone from the result: FillNames replaces the list and
    // does not append to it.
    names.Add(L"old");
    ModelTable->FillNames(&names);
    EXPECT_EQ(names.Text(), L"QV-420(UHF)\r\nQV-420(VHF)\r\n");
    // 9 and 4 make 13 of the 14 bands in the table; the one left over is 27 - 72MHz, which no
    // model offers.
    EXPECT_EQ(ModelTable->Item(0)->Bands.size(), 9u);
    EXPECT_EQ(ModelTable->Item(1)->Bands.size(), 4u);

    EXPECT_EQ(AppState->Title, L"QV-420");
    EXPECT_EQ(AppState->Step5kHz, 500);
    EXPECT_EQ(AppState->Step6_25kHz, 625);
}

// Every row of the band table both ways, and what each code selects: a code
// entered for another band would open a radio of that band with the wrong band
// and write the wrong code back into it.
TEST_F(ModelTablesTest, EveryBandCodeSelectsItsBandAndIsWrittenBack) {
    StartUp();
    constexpr const wchar_t* kUhf = L"QV-420(UHF)";
    constexpr const wchar_t* kVhf = L"QV-420(VHF)";
    struct Case {
        const wchar_t* band;
        Byte code;
        const wchar_t* model;  // nil: no model offers the band
        double low, high;
    } cases[] = {
        {L" 27 -  72MHz", 0xFD, nullptr, 27, 72}, {L"136 - 150MHz", 0xF1, kVhf, 136, 150},
        {L"136 - 174MHz", 0xF2, kVhf, 136, 174},  {L"150 - 174MHz", 0xF0, kVhf, 150, 174},
        {L"216 - 223MHz", 0xF3, kVhf, 216, 223},  {L"350 - 370MHz", 0xFA, kUhf, 350, 370},
        {L"350 - 390MHz", 0xFB, kUhf, 350, 390},  {L"370 - 390MHz", 0xFC, kUhf, 370, 390},
        {L"400 - 420MHz", 0xF8, kUhf, 400, 420},  {L"400 - 470MHz", 0xF7, kUhf, 400, 470},
        {L"440 - 480MHz", 0xF9, kUhf, 440, 480},  {L"450 - 470MHz", 0xF4, kUhf, 450, 470},
        {L"450 - 490MHz", 0xF5, kUhf, 450, 490},  {L"470 - 650MHz", 0xF6, kUhf, 470, 650},
    };
    // The rows stand in table order, because the loop uses one index for both. A different count
    // ends the test before a row is compared with the wrong entry.
    ASSERT_EQ(BandTable->Count(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(ToUtf8(c.band));
        EXPECT_EQ(BandTable->Text(static_cast<int>(i)), c.band);
        EXPECT_EQ(BandTable->CodeOf(c.band), c.code);
        EXPECT_EQ(BandTable->TextOf(c.code), c.band);
        if (!c.model) {
            EXPECT_EQ(ModelTable->FindByBand(c.band), nullptr);
            continue;
        }
        // The code a file or a radio carries selects model and band ...
        SetModelByBand(ModelTable->Item(0), c.code, true);
        // The call always passes the first model, the UHF one, so the VHF rows pass only if the
        // code overrides the model given.
        EXPECT_EQ(AppState->ModelName, c.model);
        EXPECT_EQ(AppState->BandText, c.band);
        EXPECT_EQ(AppState->BandLow, c.low);
        EXPECT_EQ(AppState->BandHigh, c.high);
        // ... and goes back into the identification block.
        AppState->Image[kBandCodeOffset] = 0;
        // The byte was cleared to 0, which is no band's code, so the check below cannot pass on a
        // value left there earlier.
        WriteIdentBlock();
        EXPECT_EQ(AppState->Image[kBandCodeOffset], c.code);
    }
}

// Both models as the model dialog offers them: limits, bands in order, default band.
TEST_F(ModelTablesTest, BothModelsOfferTheirBands) {
    struct Case {
        const wchar_t* name;
        // The upper limit comes first here, unlike the low, high pairs of the other tables;
        // swapped numbers would still compile.
        double upper, lower;
        std::vector<String> bands;
        const wchar_t* defaultBand;
    } cases[] = {
        {L"QV-420(UHF)",
         650,
         300,
         {L"350 - 370MHz", L"350 - 390MHz", L"370 - 390MHz", L"400 - 420MHz", L"400 - 470MHz", L"440 - 480MHz",
          L"450 - 470MHz", L"450 - 490MHz", L"470 - 650MHz"},
         L"450 - 470MHz"},
        {L"QV-420(VHF)",
         300,
         67,
         {L"136 - 150MHz", L"136 - 174MHz", L"150 - 174MHz", L"216 - 223MHz"},
         L"150 - 174MHz"},
    };
    ASSERT_EQ(ModelTable->Count(), 2);
    for (int m = 0; m < 2; ++m) {
        const Case& c = cases[m];
        const TMacType* model = ModelTable->Item(m);
        SCOPED_TRACE(ToUtf8(c.name));
        EXPECT_EQ(model->Name, c.name);
        EXPECT_EQ(model->Code, L"QVMA");
        EXPECT_EQ(model->ChannelCount, 16);
        EXPECT_EQ(model->Upper, c.upper);
        EXPECT_EQ(model->Lower, c.lower);
        EXPECT_EQ(model->Bands, c.bands);
        EXPECT_EQ(model->DefaultBand, c.defaultBand);
    }
}

TEST_F(ModelTablesTest, EveryModelBandIsInTheBandTable) {
    for (int m = 0; m < ModelTable->Count(); ++m)
        for (const String& band : ModelTable->Item(m)->Bands) {
            // Searches the texts directly because CodeOf cannot report a miss: a misspelt band
            // would quietly get 253.
            bool found = false;
            for (int i = 0; i < BandTable->Count(); ++i) found = found || BandTable->Text(i) == band;
            EXPECT_TRUE(found) << ToUtf8(band);
        }
}

TEST_F(ModelTablesTest, BandCodeSelectsModelAndBand) {
    struct Case {
        Byte code;
        const wchar_t* model;
        const wchar_t* band;
        double low, high;
    } cases[] = {
        {240, L"QV-420(VHF)", L"150 - 174MHz", 150, 174},
        {243, L"QV-420(VHF)", L"216 - 223MHz", 216, 223},
        {244, L"QV-420(UHF)", L"450 - 470MHz", 450, 470},
        {252, L"QV-420(UHF)", L"370 - 390MHz", 370, 390},
        {0x00, L"QV-420(UHF)", L"440 - 480MHz", 440, 480},
        {0xFF, L"QV-420(UHF)", L"440 - 480MHz", 440, 480},
        // The band no model offers falls back like an unknown code.
        {253, L"QV-420(UHF)", L"440 - 480MHz", 440, 480},
    };
    for (const Case& c : cases) {
        // Starts from the VHF model, so the UHF rows show the switch in the other direction: 244
        // must give 450 - 470MHz and the UHF model.
        SetModelByBand(ModelTable->Item(1), c.code, true);
        EXPECT_EQ(AppState->ModelName, c.model) << int(c.code);
        EXPECT_EQ(AppState->BandText, c.band) << int(c.code);
        EXPECT_EQ(AppState->BandLow, c.low) << int(c.code);
        EXPECT_EQ(AppState->BandHigh, c.high) << int(c.code);
        // Stops the test here, since the next line dereferences the pointer.
        ASSERT_NE(AppState->Model, nullptr);
        EXPECT_EQ(AppState->Model->Name, c.model);
        EXPECT_EQ(AppState->ModelCode, L"QVMA");
        EXPECT_EQ(AppState->ChannelCount, 16);
    }
    // The last row left the UHF model selected, so its limits 650 and 300 must give way to 300 and
    // 67.
    SetModelByBand(ModelTable->Item(0), 240, true);
    EXPECT_EQ(AppState->ModelUpper, 300);
    EXPECT_EQ(AppState->ModelLower, 67);
}

TEST_F(ModelTablesTest, StartUpSelectionTakesTheDefaultBandAndKeepsLimits) {
    // 1 and 2 are no band's limits, so any write to these fields would show.
    AppState->BandLow = 1;
    AppState->BandHigh = 2;
    // With false the code is not looked up: 0 would otherwise give 440 - 480MHz, but the model's
    // default band is taken.
    SetModelByBand(ModelTable->Item(0), 0, false);
    EXPECT_EQ(AppState->ModelName, L"QV-420(UHF)");
    EXPECT_EQ(AppState->BandText, L"450 - 470MHz");
    EXPECT_EQ(AppState->ModelUpper, 650);
    EXPECT_EQ(AppState->ModelLower, 300);
    EXPECT_EQ(AppState->BandLow, 1);
    EXPECT_EQ(AppState->BandHigh, 2);
}

TEST_F(ModelTablesTest, BandTextGivesItsLimits) {
    double low = 0, high = 0;
    ParseBandText(L" 27 -  72MHz", low, high);
    EXPECT_EQ(low, 27);
    EXPECT_EQ(high, 72);
    // Reuses both variables, so the second call must overwrite 27 and 72.
    ParseBandText(L"450 - 470MHz", low, high);
    EXPECT_EQ(low, 450);
    EXPECT_EQ(high, 470);
}

}  // namespace

/*
 * Holds the fixed catalogue of bands and radio models and derives the current model from a band
 * code. LoadBandTable and LoadModelTable fill the shared BandTable and ModelTable, and both must
 * have run before SetModelByBand looks anything up. The two tables are joined by band text alone,
 * compared character for character: a code leads to a text, and the text to the first model
 * listing it. The result goes into AppState.
 */
#include "app/model_tables.h"

#include "app/app_state.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"

#include <algorithm>

namespace {

// "440 - 480MHz": the band of a code no model offers.
constexpr size_t kFallbackBandEntry = 10;

}  // namespace

TMacType::TMacType(const String& code, const String& name, Integer channelCount)
    : Code(code), Name(name), ChannelCount(channelCount) {}

void TMacType::SetLimits(double upper, double lower) {
    Upper = upper;
    Lower = lower;
}

void TMacType::AddBand(const String& band) { Bands.push_back(band); }

void TMacType::SetDefaultBand(const String& band) { DefaultBand = band; }

bool TMacType::HasBand(const String& band) const { return std::find(Bands.begin(), Bands.end(), band) != Bands.end(); }

// The raw pointer goes straight into a unique_ptr, so the caller must not delete it, and pointers
// from the finders last only as long as the list.
void TMacList::Add(TMacType* model) { models_.emplace_back(model); }

TMacType* TMacList::Item(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return models_[static_cast<size_t>(index)].get();
}

TMacType* TMacList::FindByName(const String& name) const {
    for (const auto& model : models_)
        if (model->Name == name) return model.get();
    return nullptr;
}

// Models may share a code, as both built-in ones do with QVMA, and then the first added wins. A
// hit shows that the code is known; telling UHF from VHF takes the band.
TMacType* TMacList::FindByCode(const String& code) const {
    for (const auto& model : models_)
        if (model->Code == code) return model.get();
    return nullptr;
}

TMacType* TMacList::FindByBand(const String& band) const {
    for (const auto& model : models_)
        if (model->HasBand(band)) return model.get();
    return nullptr;
}

void TMacList::FillNames(TStrings* list) const {
    list->Clear();
    for (const auto& model : models_) list->Add(model->Name);
}

void TFrqList::Add(const String& text, Byte code) { entries_.push_back({text, code}); }

Byte TFrqList::CodeOf(const String& text) const {
    for (const Entry& entry : entries_)
        if (entry.text == text) return entry.code;
    return entries_.empty() ? 0 : entries_.front().code;
}

String TFrqList::TextOf(Byte code) const {
    for (const Entry& entry : entries_)
        if (entry.code == code) return entry.text;
    // The size test keeps a table of ten entries or fewer from being read past its end; it gives
    // an empty text instead.
    return entries_.size() > kFallbackBandEntry ? entries_[kFallbackBandEntry].text : String();
}

void LoadBandTable() {
    static const struct {
        const wchar_t* text;
        Byte code;
    } kBands[] = {
        {L" 27 -  72MHz", 253}, {L"136 - 150MHz", 241}, {L"136 - 174MHz", 242}, {L"150 - 174MHz", 240},
        {L"216 - 223MHz", 243}, {L"350 - 370MHz", 250}, {L"350 - 390MHz", 251}, {L"370 - 390MHz", 252},
        {L"400 - 420MHz", 248}, {L"400 - 470MHz", 247}, {L"440 - 480MHz", 249}, {L"450 - 470MHz", 244},
        {L"450 - 490MHz", 245}, {L"470 - 650MHz", 246},
    };
    // Entries keep the order of the array, and the fallback is found by position: inserting a row
    // before the eleventh changes the band an unknown code gets.
    for (const auto& band : kBands) BandTable->Add(band.text, band.code);
}

void LoadModelTable() {
    auto* uhf = new TMacType(L"QVMA", L"QV-420(UHF)", 16);
    uhf->SetLimits(650, 300);
    for (const wchar_t* band : {L"350 - 370MHz", L"350 - 390MHz", L"370 - 390MHz", L"400 - 420MHz", L"400 - 470MHz",
                                L"440 - 480MHz", L"450 - 470MHz", L"450 - 490MHz", L"470 - 650MHz"})
        uhf->AddBand(band);
    uhf->SetDefaultBand(L"450 - 470MHz");
    ModelTable->Add(uhf);

    auto* vhf = new TMacType(L"QVMA", L"QV-420(VHF)", 16);
    vhf->SetLimits(300, 67);
    for (const wchar_t* band : {L"136 - 150MHz", L"136 - 174MHz", L"150 - 174MHz", L"216 - 223MHz"}) vhf->AddBand(band);
    vhf->SetDefaultBand(L"150 - 174MHz");
    ModelTable->Add(vhf);

    AppState->SerialEditable = 0;
    AppState->Title = L"QV-420";
    AppState->Step5kHz = 500;
    AppState->Step6_25kHz = 625;
}

void SetModelByBand(TMacType*, Byte code, bool takeBand) {
    // Code 242 finds the VHF model directly. Code 253 gives " 27 -  72MHz", which neither model
    // lists, so the lookup fails and entry 10 leads to the UHF model.
    String text = BandTable->TextOf(code);
    TMacType* model = ModelTable->FindByBand(text);
    if (!model) {
        // The band no model lists: fall back as for a code not in the table.
        text = BandTable->Text(static_cast<int>(kFallbackBandEntry));
        model = ModelTable->FindByBand(text);
    }
    AppState->Model = model;
    AppState->ModelName = model->Name;
    AppState->ModelCode = model->Code;
    AppState->ModelUpper = model->Upper;
    AppState->ModelLower = model->Lower;
    AppState->ChannelCount = model->ChannelCount;
    // Without takeBand the text is the model's default band, while BandLow and BandHigh keep their
    // earlier values.
    AppState->BandText = model->DefaultBand;
    if (takeBand) {
        AppState->BandText = text;
        ParseBandText(AppState->BandText, AppState->BandLow, AppState->BandHigh);
    }
}

// Pos and Copy count from 1. In "136 - 150MHz" the dash is at 5, so low comes from the first four
// characters; the rest is " 150MHz", cut before the unit at 5, and Trim drops the spaces before
// conversion.
void ParseBandText(const String& text, double& low, double& high) {
    const Integer dash = Pos(L"-", text);
    low = StrToFloat(Trim(Copy(text, 1, dash - 1)));
    String rest = Copy(text, dash + 1, static_cast<Integer>(text.size()));
    const Integer unit = Pos(L"MHz", rest);
    if (unit > 0) rest = Copy(rest, 1, unit - 1);
    high = StrToFloat(Trim(rest));
}

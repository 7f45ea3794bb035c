// The radio models and frequency bands the program knows, and how the current
// model and band follow from the band code in the identification block.
#pragma once

#include "framework/rtl/system.h"

#include <memory>

class TStrings;
#include <vector>

class TMacType {
public:
    TMacType(const String& code, const String& name, Integer channelCount);

    void SetLimits(double upper, double lower);
    void AddBand(const String& band);
    void SetDefaultBand(const String& band);
    bool HasBand(const String& band) const;

    String Code;  // four-character identification code
    String Name;  // display name
    Integer ChannelCount;
    double Upper = 0;  // MHz
    double Lower = 0;
    std::vector<String> Bands;  // in the order added
    String DefaultBand;
};

class TMacList {
public:
    void Add(TMacType* model);  // takes ownership
    int Count() const { return static_cast<int>(models_.size()); }
    TMacType* Item(int index) const;  // nil outside the list
    TMacType* FindByName(const String& name) const;
    TMacType* FindByCode(const String& code) const;
    TMacType* FindByBand(const String& band) const;
    // Clears the list and appends every model's name in order.
    void FillNames(TStrings* list) const;

private:
    std::vector<std::unique_ptr<TMacType>> models_;
};

class TFrqList {
public:
    void Add(const String& text, Byte code);
    int Count() const { return static_cast<int>(entries_.size()); }
    String Text(int index) const { return entries_.at(static_cast<size_t>(index)).text; }
    // Code of the first entry with that text; that of the first entry when none.
    Byte CodeOf(const String& text) const;
    // Text of the first entry with that code; that of entry 10 when none.
    String TextOf(Byte code) const;

private:
    struct Entry {
        String text;
        Byte code;
    };
    std::vector<Entry> entries_;
};

// Fills BandTable with the fourteen bands.
void LoadBandTable();

// Fills ModelTable with the two models and sets the title and the frequency steps.
void LoadModelTable();

// Makes model and band follow a band code. A code no model offers (unknown,
// or the band no model lists) selects the fallback band "440 - 480MHz".
// takeBand also sets the band text and its limits. The model argument is unused.
void SetModelByBand(TMacType* model, Byte code, bool takeBand);

// " 27 -  72MHz" gives 27 and 72.
void ParseBandText(const String& text, double& low, double& high);

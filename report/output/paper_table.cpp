/*
 * Holds the built-in paper sizes and translates between paper codes, paper names and positions in
 * a printer's paper list. The size lookup reads just the constant table and needs no printer. The
 * other lookups walk the Papers list of the given printer, whose items carry their code in the
 * object slot; until that printer is initialised, the list holds no more than the custom entry its
 * constructor adds.
 */
#include <array>

#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "report/output/printers.h"

namespace {

// Portrait sizes in tenths of a millimetre, as the platform's DMPAPER codes name
// them; codes 4, 35 and 39 are stored wider than high.
const std::array<TPaperInfo, 66> kPapers{{
    {1, {}, 2159, 2794},   {2, {}, 2159, 2794},  {3, {}, 2794, 4318},  {4, {}, 4318, 2794},  {5, {}, 2159, 3556},
    {6, {}, 1397, 2159},   {7, {}, 1842, 2667},  {8, {}, 2970, 4200},  {9, {}, 2100, 2970},  {10, {}, 2100, 2970},
    {11, {}, 1480, 2100},  {12, {}, 2500, 3540}, {13, {}, 1820, 2570}, {14, {}, 2159, 3302}, {15, {}, 2150, 2750},
    {16, {}, 2540, 3556},  {17, {}, 2794, 4318}, {18, {}, 2159, 2794}, {19, {}, 984, 2254},  {20, {}, 1048, 2413},
    {21, {}, 1143, 2635},  {22, {}, 1207, 2794}, {23, {}, 1270, 2921}, {24, {}, 4318, 5588}, {25, {}, 5588, 8636},
    {26, {}, 8636, 11176}, {27, {}, 1100, 2200}, {28, {}, 1620, 2290}, {29, {}, 3240, 4580}, {30, {}, 2290, 3240},
    {31, {}, 1140, 1620},  {32, {}, 1140, 2290}, {33, {}, 2500, 3530}, {34, {}, 1760, 2500}, {35, {}, 1760, 1250},
    {36, {}, 1100, 2300},  {37, {}, 984, 1905},  {38, {}, 920, 1651},  {39, {}, 3778, 2794}, {40, {}, 2159, 3048},
    {41, {}, 2159, 3302},  {42, {}, 2500, 3530}, {43, {}, 1000, 1480}, {44, {}, 2286, 2794}, {45, {}, 2540, 2794},
    {46, {}, 3810, 2794},  {47, {}, 2200, 2200}, {50, {}, 2355, 3048}, {51, {}, 2355, 3810}, {52, {}, 2969, 4572},
    {53, {}, 2354, 3223},  {54, {}, 2101, 2794}, {55, {}, 2100, 2970}, {56, {}, 2355, 3048}, {57, {}, 2270, 3560},
    {58, {}, 3050, 4870},  {59, {}, 2159, 3223}, {60, {}, 2100, 3300}, {61, {}, 1480, 2100}, {62, {}, 1820, 2570},
    {63, {}, 3220, 4450},  {64, {}, 1740, 2350}, {65, {}, 2010, 2760}, {66, {}, 4200, 5940}, {67, {}, 2970, 4200},
    {68, {}, 3220, 4450},
}};

}  // namespace

std::span<const TPaperInfo> PaperTable() { return kPapers; }

// Width and Height are written only on a match, so a caller's preset values survive an unknown
// code. Code 9 gives 2100 / 10.0 = 210 mm by 2970 / 10.0 = 297 mm.
bool LookUpPaperSize(Integer Code, Extended& Width, Extended& Height) {
    for (const TPaperInfo& paper : kPapers) {
        if (paper.Typ != Code) continue;
        Width = paper.X / 10.0;
        Height = paper.Y / 10.0;
        return true;
    }
    return false;
}

// The object pointer is the number itself, packed by CodeObject, so it must not be dereferenced or
// freed.
Integer PaperCode(TStringList* List, Integer Index) {
    return static_cast<Integer>(reinterpret_cast<intptr_t>(List->Objects(Index)));
}

Integer PaperIndexByCode(TrpCustomPrinter* Printer, Integer Code) {
    TStringList* papers = Printer->Papers();
    for (Integer i = 0; i < papers->Count(); ++i)
        if (PaperCode(papers, i) == Code) return i;
    return -1;
}

Integer PaperCodeByName(TrpCustomPrinter* Printer, const String& Name) {
    TStringList* papers = Printer->Papers();
    for (Integer i = 0; i < papers->Count(); ++i)
        if (AnsiSameText(papers->Strings(i), Name)) return PaperCode(papers, i);
    // Relies on the custom entry staying at index 0, where the TrpCustomPrinter constructor puts
    // it.
    return PaperCode(papers, 0);
}

// The tone picker: a modal dialog that shows every CTCSS tone, or every DCS
// code of one polarity, as a table and returns the one double-clicked.
#pragma once

#include "framework/vcl/forms.h"

class TCellGrid;
class TGroupBox;
class TListBox;
class TRadioButton;

class TfToneOption : public TForm {
    QV_CLASS(TfToneOption, TForm)
public:
    explicit TfToneOption(TComponent* AOwner);

    TGroupBox* GroupBox1 = nullptr;
    TRadioButton* rCTCSS = nullptr;
    TRadioButton* rDCSN = nullptr;
    TRadioButton* rDCSI = nullptr;
    TListBox* lbSel = nullptr;
    TGroupBox* gbList = nullptr;
    TCellGrid* gvCtcss = nullptr;
    TCellGrid* gvDcsN = nullptr;
    TCellGrid* gvDcsI = nullptr;
    TListBox* lbValue = nullptr;

    void FormShow(TObject* Sender);
    // Esc closes the picker with no code picked.
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void rCTCSSClick(TObject* Sender);
    void gvCtcssDblClick(TObject* Sender);
    void gvDcsNDblClick(TObject* Sender);
    void gvDcsIDblClick(TObject* Sender);

    // The code double-clicked; empty until one is picked.
    String Code;

private:
    void FillGrids();
    // Takes the current cell's text when its column holds values.
    void PickFrom(TCellGrid* grid);
};

// Shows the picker modally over `owner`; the code picked, or "" when none was.
String PickTone(TComponent* owner);

// The three parts of a code list entry: "01-67.0-XZ" gives "01", "67.0", "XZ";
// "35-D245" gives "35", "D245", "D245"; "" gives three empty parts.
struct TToneEntry {
    String Number;
    String Value;
    String Code;
};
TToneEntry SplitToneEntry(const String& entry);

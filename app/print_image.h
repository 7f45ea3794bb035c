// Printing the radio image: the data module's two record sets filled with the
// label and value texts of the radio information, function settings and
// channel table windows, and the report previewed or printed from them.
#pragma once

class TfBFunSet;
class TfChInfo;
class TfInfoMsg;

// The header record from the radio information window, after its relabel-and-load.
void PrintInfo(TfInfoMsg* Window);
// Function-setting rows (type 9), after the window's relabel-and-load.
void PrintFunctions(TfBFunSet* Window);
// The channel group's first row, then six rows per channel in use (type 8).
void PrintChannelRows(TfChInfo* Window);

// Empties both record sets and fills them from the three windows; a window
// missing is made for the moment, hidden, and freed again. Binds the report's
// data sets to the record sets.
void FillPrintRecords();

// Fills the record sets and prepares the report from them. A preparation error
// is shown and gives false (the prepared pages are then empty).
bool PrepareImageReport();

// Print Preview (Preview true) and Print of the current image. Both fill the
// record sets first; the preview prepares inside its window, Print prepares and
// prints through the print dialog only when preparing succeeded. Without a
// printer installed Print says so and does nothing else.
void PrintImage(bool Preview);

// The channel table: the 16 channels of the radio image as rows of a grid.
// Frequencies are typed into the grid; tones and switches are chosen in
// selectors laid over the cell. Every change goes into the image at once.
// Row 1 holds the titles, row channel + 1 a channel; column 1 its number.
#pragma once

#include "app/child_windows.h"

class TCellGrid;
class TLabel;
class TListBox;
class TqxComboBox;

// Columns of the table.
enum TChannelColumn : Integer {
    kColNumber = 1,
    kColRx = 2,
    kColTx = 3,
    kColDecode = 4,
    kColEncode = 5,
    kColPower = 6,
    kColWidth = 7,
    kColScanAdd = 8,
    kColCompander = 9,
    kColScrambler = 10,
    kColBusyLock = 11,
};

class TfChInfo : public TfChildWindow {
    QV_CLASS(TfChInfo, TfChildWindow)
public:
    explicit TfChInfo(TComponent* AOwner);
    ~TfChInfo() override;

    TCellGrid* gvData = nullptr;
    TListBox* BColText = nullptr;
    TLabel* lNone = nullptr;
    TqxComboBox* cbQT = nullptr;
    TqxComboBox* cbDQT = nullptr;
    TqxComboBox* cbfsgl = nullptr;
    TqxComboBox* cbkz = nullptr;
    TqxComboBox* cbHave = nullptr;
    TqxComboBox* cbfmsd = nullptr;

    // Handlers the form resource binds.
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void gvDataSelectCell(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect);
    void gvDataMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void gvDataKeyPress(TObject* Sender, WideChar& Key);
    void gvDataSetForeText(TObject* Sender, Integer ACol, Integer ARow, String& Value);
    void ComBoxSetData(TObject* Sender);
    void ComBoxExit(TObject* Sender);
    void ComBoxKeyPress(TObject* Sender, WideChar& Key);
    void ComBoxDblClick(TObject* Sender);

    // Relabels the window, builds its columns and rows and fills them from the image.
    void ShowTable();
    void BuildColumns();
    void BuildRows();
    // Fills a channel row from the image, without cell events.
    void LoadRow(Integer ARow);
    void LoadAllRows();
    // Stores one cell into its channel, then the channel editor follows.
    void StoreCell(Integer ARow, Integer ACol);
    // A receive frequency typed into an empty row: the defaults of a new channel.
    void NewChannelRow(Integer ARow);
    // Empties a row and its channel record.
    void ClearChannelRow(Integer ARow);
    // Lays the selector of the remembered cell over it, filled from the cell.
    void ShowSelector();
    // Hides the selectors and the in-place editor (which keeps what was typed).
    void HideEditors();
    // The focused selector's value, then what the grid's in-place editor holds.
    bool CommitPendingEdit() override;

    // The cell the selectors work on.
    Integer SelectedCol() const { return selCol_; }
    Integer SelectedRow() const { return selRow_; }

protected:
    void Dispatch(TMessage& Message) override;

private:
    // The selector that is or holds `AControl` (its inner edit), or nil.
    TqxComboBox* SelectorHolding(TControl* AControl);
    // Whether a shown selector keeps a key the grid moves by: only while its
    // list is open, or in a typed text where the key moves the caret.
    bool SelectorKeepsKey(TqxComboBox* selector, Word Key);
    // A moving key from a selector: the selector is left, then the grid moves.
    void PassKeyToGrid(Word Key);
    bool RowInUse(Integer ARow);
    // The selector of a column, or nil.
    TqxComboBox* SelectorOf(Integer ACol);
    // Item `index` of a selector's list, or "" outside it.
    String ItemOf(TqxComboBox* selector, Integer index);
    void SelectChannelOfRow(Integer ARow);

    Integer selCol_ = 0;
    Integer selRow_ = 0;
};

// The channel table while it exists.
extern TfChInfo* fChInfo;

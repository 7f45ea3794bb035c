// Cell texts: normalisation by data style, refusals in the error box, events,
// clearing a range.
#include "tests/grid/grid_fixture.h"

TEST(CellNumberFormat, NormalisesByTheCellsNumberFormat) {
    TFormatSettingsSnapshot settings;
    // The expected texts assume these two separators, so they are set before any conversion, and
    // after the snapshot of the settings is taken.
    DecimalSeparator = L'.';
    ThousandSeparator = L',';
    struct Case {
        const wchar_t* input;
        Integer decimals;
        bool trailingZero, zeroNull, thousandSep;
        const wchar_t* stored;
    };
    // With zeroNull off, "0", "-" and "0." still give an empty text, while "0.0" gives "0" and
    // needs zeroNull to become empty. The decimals round, 2.456 with two giving 2.46, and
    // trailingZero fills 1234.5 up to 1234.50.
    const Case cases[] = {
        {L"1234.5", 2, false, false, false, L"1234.5"},
        {L"1234.5", 2, true, false, false, L"1234.50"},
        {L"1234.5", 2, false, false, true, L"1,234.5"},
        {L"1,234.5", 2, false, false, false, L"1234.5"},  // separators go before conversion
        {L"  7 ", 2, false, false, false, L"7"},
        {L"0", 2, false, false, false, L""},
        {L"-", 2, false, false, false, L""},
        {L"0.", 2, false, false, false, L""},
        {L"", 2, false, false, false, L""},
        {L"0.0", 2, false, false, false, L"0"},
        {L"0.0", 2, false, true, false, L""},
        {L"-3", 2, false, false, false, L"-3"},
        {L"100", 0, false, false, false, L"100"},  // no full stop: zeros stay
        {L"2.456", 2, false, false, false, L"2.46"},
    };
    // The second argument is 3 throughout, yet the four integer digits of 1234.5 come through
    // uncut.
    for (const Case& c : cases)
        EXPECT_EQ(c.stored, FormatCellNumber(c.input, 3, c.decimals, c.trailingZero, c.zeroNull, c.thousandSep))
            << c.input;
    EXPECT_THROW(FormatCellNumber(L"12abc", 3, 2, false, false, false), EConvertError);
}

TEST_F(GridTest, ForeTextIsNormalisedByDataStyleOrRefusedInABox) {
    // The fixture's grid has rows 0 to 4, and cell (2,5) used below needs a sixth.
    grid->SetRowCount(6);
    TGridEventLog log;
    grid->OnSetForeText = TSetCellTextEvent(&log, &TGridEventLog::ForeText);
    grid->CellAt(1, 1).DataStyle = dsDate;
    grid->CellAt(1, 2).DataStyle = dsTime;
    grid->CellAt(2, 5).DataStyle = dsNumber;
    grid->CellAt(3, 1).DataStyle = dsFormula;
    struct Case {
        Integer col, row;
        const wchar_t* input;
        const wchar_t* stored;
        const wchar_t* box;  // the text of the error box, or nullptr
    };
    // The cases run in order on one grid, so a refused input expects the text stored before it:
    // 31/2/2024 leaves 2024-04-03. Dates are read day first, 3/4 being 3 April.
    const Case cases[] = {
        {1, 1, L"3/4/2024", L"2024-04-03", nullptr},
        {1, 1, L"31/2/2024", L"2024-04-03", L"Cell[1,1] is not a valid date"},
        {1, 1, L"", L"", nullptr},  // empty: stored without conversion
        {1, 2, L"13:5", L"13:05:00", nullptr},
        {1, 2, L"25:00", L"13:05:00", L"Cell[1,2] is not a valid time"},
        {2, 5, L"12", L"12", nullptr},
        {2, 5, L"12abc", L"12", L"Cell[2,5] is not a valid number"},
        {3, 1, L"=A1+1", L"=A1+1", nullptr},  // formulas are kept as typed
        {4, 4, L" text ", L" text ", nullptr},
    };
    for (const Case& c : cases) {
        log.events.clear();
        // The driver must exist before the text is set, because a message box holds up the call
        // until it is answered. A new one for each case keeps the count of boxes to that case.
        qvtest::DialogDriver driver;  // answers a box, should one show
        driver.AnswerMessageBox(IDOK);
        grid->SetForeText(c.col, c.row, c.input);
        EXPECT_EQ(c.stored, grid->GetForeText(c.col, c.row)) << c.input;
        const std::vector<qvtest::MessageBoxSeen>& boxes = driver.AnsweredBoxes();
        if (c.box) {
            ASSERT_EQ(1u, boxes.size()) << c.input;
            EXPECT_EQ(c.box, boxes[0].text);
            EXPECT_EQ(L"Caution", boxes[0].caption);
            EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), boxes[0].flags & MB_ICONMASK);
            EXPECT_TRUE(log.events.empty()) << "a refused text fires no event";
        } else {
            EXPECT_TRUE(boxes.empty()) << c.input;
            ASSERT_EQ(1u, log.events.size());
            // The event carries the normalised text, not the typed one: "13:5" in cell (1,2) logs
            // "fore 1,2=13:05:00".
            EXPECT_EQ(L"fore " + std::to_wstring(c.col) + L"," + std::to_wstring(c.row) + L"=" + c.stored,
                      log.events[0]);
        }
    }
    // The same text again fires again; a handler's change is the stored text.
    grid->OnSetForeText = TSetCellTextEvent(&log, &TGridEventLog::ForeText);
    log.events.clear();
    // The refused "12abc" left "12" in this cell, so this writes the text already there.
    grid->SetForeText(2, 5, L"12");
    EXPECT_EQ(1u, log.events.size());
    grid->SetBackText(2, 5, L"b");
    // Attached after the first write, so the event logged comes from the second one, which changes
    // nothing.
    grid->OnSetBackText = TSetCellTextEvent(&log, &TGridEventLog::BackText);
    grid->SetBackText(2, 5, L"b");
    EXPECT_EQ(L"back 2,5=b", log.events.back());
    EXPECT_EQ(L"b", grid->GetBackText(2, 5));
}

TEST_F(GridTest, ClearRangeTextSkipsReadOnlyCellsAndClearsBlocksThroughTheirCorner) {
    TGridEventLog log;
    for (Integer col = 1; col < 5; ++col)
        for (Integer row = 1; row < 5; ++row) {
            grid->SetForeText(col, row, L"f");
            grid->SetBackText(col, row, L"b");
        }
    // Set after the filling, so the cell has texts for the clear to leave alone.
    grid->CellAt(1, 1).ReadOnly = true;
    for (Integer col = 2; col <= 3; ++col)
        for (Integer row = 2; row <= 3; ++row) grid->CellAt(col, row).MergeRange = TRect(2, 2, 3, 3);
    // Attached after the filling, so that just the events of the clear are counted.
    grid->OnSetForeText = TSetCellTextEvent(&log, &TGridEventLog::ForeText);
    // The range takes in titles and cuts through the block, whose row 3 lies below it. Cells (4,1)
    // and (1,3) are outside both the range and the block and keep their texts.
    grid->ClearRangeText(TRect(0, 0, 3, 2));
    EXPECT_EQ(L"f", grid->GetForeText(1, 1));
    EXPECT_EQ(L"b", grid->GetBackText(1, 1));
    EXPECT_EQ(L"", grid->GetForeText(1, 2));
    EXPECT_EQ(L"", grid->GetBackText(2, 2));
    EXPECT_EQ(L"f", grid->GetForeText(4, 1));
    EXPECT_EQ(L"f", grid->GetForeText(1, 3));
    // Cells (2,1), (3,1), (1,2), and the block once per covered cell (2,2) and (3,2).
    EXPECT_EQ(5u, log.events.size());
    EXPECT_TRUE(grid->AutoUpdate());
}

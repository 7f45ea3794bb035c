// Controls and forms the window-layer tests drive, and a fixture that owns the
// forms a test makes and catches what the application reports.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"
#include "tests/support/test_support.h"

// A windowed control that fills itself with its colour and logs what it hears.
class TTestBox : public TCustomControl {
    QV_CLASS(TTestBox, TCustomControl)
public:
    explicit TTestBox(TComponent* AOwner);
    std::vector<std::wstring>* Log = nullptr;
    int EnterCount = 0;
    int LeaveCount = 0;
    int CancelModeCount = 0;

protected:
    void Paint() override;
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
};

// A windowless control that fills itself with its colour.
class TTestPad : public TGraphicControl {
    QV_CLASS(TTestPad, TGraphicControl)
public:
    explicit TTestPad(TComponent* AOwner);
    int EnterCount = 0;
    int LeaveCount = 0;
    int CancelModeCount = 0;

protected:
    void Paint() override;
    void Dispatch(TMessage& Message) override;
};

class WindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A form owned by the test, shown at a known place.
    TForm* NewForm(int width = 300, int height = 200);
    void OnException(TObject* Sender, const Exception& E);

    std::vector<std::wstring> reported;

private:
    class TCatcher;
    TCatcher* catcher_ = nullptr;
    std::vector<TForm*> forms_;
};

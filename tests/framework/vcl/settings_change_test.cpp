// System setting changes: the locale read again into the format settings, and
// the component messages that carry setting and colour changes to controls.
#include "tests/framework/vcl/window_fixture.h"

#include "framework/rtl/format_settings.h"

namespace {

// A control that counts the setting messages reaching it.
class TSettingsBox : public TCustomControl {
    QV_CLASS(TSettingsBox, TCustomControl)
public:
    explicit TSettingsBox(TComponent* AOwner) : TCustomControl(AOwner) {}
    int winIniChanges = 0;
    int sysColorChanges = 0;

protected:
    void Dispatch(TMessage& Message) override {
        if (Message.Msg == CM_WININICHANGE) ++winIniChanges;
        if (Message.Msg == CM_SYSCOLORCHANGE) ++sysColorChanges;
        TCustomControl::Dispatch(Message);
    }
};

// Sets the user locale's decimal separator for the life of the object.
class TLocaleDecimal {
public:
    explicit TLocaleDecimal(const wchar_t* value) {
        wchar_t buffer[16] = {};
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 16);
        saved_ = buffer;
        ok = SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, value) != FALSE;
    }
    ~TLocaleDecimal() { SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved_.c_str()); }
    bool ok = false;

private:
    std::wstring saved_;
};

void SendLocaleChange() { SendMessageW(Application->Handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl")); }

}  // namespace

QV_DEFINE_CLASS(TSettingsBox) {}

TEST_F(WindowTest, ALocaleChangeReadsTheFormatSettingsAgainWhenAsked) {
    TFormatSettingsSnapshot snapshot;
    GetFormatSettings();
    const WideChar original = DecimalSeparator;
    const wchar_t* other = original == L',' ? L"." : L",";
    TLocaleDecimal locale(other);
    ASSERT_TRUE(locale.ok);
    EXPECT_EQ(original, DecimalSeparator);  // nothing reads the locale on its own

    // Turned off, the program keeps its own settings.
    Application->SetUpdateFormatSettings(false);
    SendLocaleChange();
    EXPECT_EQ(original, DecimalSeparator);
    Application->SetUpdateFormatSettings(true);

    // Another section changing leaves them alone too.
    SendMessageW(Application->Handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Windows"));
    EXPECT_EQ(original, DecimalSeparator);

    SendLocaleChange();
    EXPECT_EQ(other[0], DecimalSeparator);
}

TEST_F(WindowTest, SettingAndColourChangesReachEveryControlOfEveryForm) {
    TForm* first = NewForm();
    TForm* second = NewForm();
    auto* panel = new TSettingsBox(first);
    panel->SetControlStyle(panel->ControlStyle() + csAcceptsControls);
    panel->SetParent(first);
    auto* nested = new TSettingsBox(first);
    nested->SetParent(panel);
    auto* other = new TSettingsBox(second);
    other->SetParent(second);

    SendLocaleChange();
    SendMessageW(Application->Handle(), WM_SYSCOLORCHANGE, 0, 0);
    for (TSettingsBox* box : {panel, nested, other}) {
        EXPECT_EQ(1, box->winIniChanges) << box->Name();
        EXPECT_EQ(1, box->sysColorChanges) << box->Name();
    }
}

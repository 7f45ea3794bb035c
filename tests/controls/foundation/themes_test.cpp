// Visual-style access: the library bound by name, handles cached per class and
// dropped on a theme change, and everything inert when the library is absent.
#include "controls/foundation/themes.h"

#include <gtest/gtest.h>

#include "framework/rtl/scope_guard.h"

namespace {

class TChangeCounter : public TObject {
public:
    void Changed(TObject*) { ++count; }
    int count = 0;
};

// Binds the library again when a test that released it ends.
struct ThemeFixture : ::testing::Test {
    void TearDown() override {
        if (!IsThemeLibraryLoaded()) BindThemeLibrary();
    }
};

TEST_F(ThemeFixture, TheLibraryIsBoundByName) {
    ASSERT_TRUE(IsWinXPOrLater());
    ASSERT_TRUE(IsThemeLibraryLoaded());
    const TqdThemeFunctions& f = ThemeFunctions();
    EXPECT_NE(f.OpenThemeData, nullptr);
    EXPECT_NE(f.CloseThemeData, nullptr);
    EXPECT_NE(f.DrawThemeBackground, nullptr);
    EXPECT_NE(f.IsThemeActive, nullptr);
    EXPECT_GE(BoundThemeFunctionCount(), 40);
    EXPECT_LE(BoundThemeFunctionCount(), 46);
    EXPECT_NE(ThemeChangedEventReceiverWindow(), nullptr);
    // The styles-active flag is what the platform says.
    EXPECT_EQ(ThemeClassesUsable(0), qd::IsThemeActive() != FALSE);
}

TEST_F(ThemeFixture, HandlesAreCachedPerClassAndReopenedForAnotherClassList) {
    if (!ThemeClassesUsable(0)) GTEST_SKIP() << "visual styles are not active on this display";
    const HTHEME edit = CachedThemeHandle(totEdit);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(CachedThemeHandle(totEdit), edit);
    EXPECT_EQ(CachedThemeHandle(totEdit, L"edit"), edit);  // the same list, case ignored
    EXPECT_TRUE(ThemeClassUsable(totEdit));
    EXPECT_TRUE(ThemeClassesUsable(qdThemeClassBit(totButton) | qdThemeClassBit(totScrollBar)));

    const HTHEME other = CachedThemeHandle(totEdit, L"Button");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(CachedThemeHandle(totEdit), other);  // now the one of the new list
    EXPECT_EQ(CloseThemeHandle(totEdit), S_OK);
    EXPECT_EQ(CloseThemeHandle(totEdit), 0);  // nothing cached any more
    EXPECT_NE(CachedThemeHandle(totEdit, L"Edit"), nullptr);
}

TEST_F(ThemeFixture, AThemeChangeClosesTheHandlesAndTellsTheNotificatorsInOrder) {
    TChangeCounter first, second;
    TqdThemeChangedNotificator a, b;
    a.OnThemeChanged = TNotifyEvent(&first, &TChangeCounter::Changed);
    b.OnThemeChanged = TNotifyEvent(&second, &TChangeCounter::Changed);
    {
        TqdThemeChangedNotificator gone;
        gone.OnThemeChanged = TNotifyEvent(&first, &TChangeCounter::Changed);
    }
    const HTHEME before = CachedThemeHandle(totButton);
    EXPECT_EQ(SendMessageW(ThemeChangedEventReceiverWindow(), WM_THEMECHANGED, 0, 0), 0);
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 1);
    if (before) {
        // Closed by the change, opened again at the next use.
        EXPECT_NE(CachedThemeHandle(totButton), nullptr);
    }
}

TEST_F(ThemeFixture, WithoutTheLibraryEverythingIsInertAndNativeDrawingIsOff) {
    ReleaseThemeLibrary();
    BindThemeLibrary(L"qv-no-such-theme-library.dll");
    EXPECT_FALSE(IsThemeLibraryLoaded());
    EXPECT_EQ(BoundThemeFunctionCount(), 0);
    EXPECT_EQ(ThemeFunctions().OpenThemeData, nullptr);
    EXPECT_EQ(ThemeChangedEventReceiverWindow(), nullptr);
    EXPECT_FALSE(ThemeClassesUsable(0));
    for (int i = 0; i < qdThemeClassCount; ++i) {
        EXPECT_FALSE(ThemeClassUsable(static_cast<TqdThemeClass>(i)));
        EXPECT_EQ(CachedThemeHandle(static_cast<TqdThemeClass>(i)), nullptr);
    }
    EXPECT_EQ(CloseThemeHandle(totButton), 1);
    // Notificators are not listed and never fire.
    TChangeCounter counter;
    TqdThemeChangedNotificator notificator;
    notificator.OnThemeChanged = TNotifyEvent(&counter, &TChangeCounter::Changed);
    BindThemeLibrary();
    ASSERT_TRUE(IsThemeLibraryLoaded());
    SendMessageW(ThemeChangedEventReceiverWindow(), WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(counter.count, 0);
}

TEST(ThemeClasses, NamesByIndex) {
    EXPECT_STREQ(ThemeClassName(totButton), L"Button");
    EXPECT_STREQ(ThemeClassName(totHeader), L"Header");
    EXPECT_STREQ(ThemeClassName(totTab), L"Tab");
    EXPECT_STREQ(ThemeClassName(totWindow), L"Window");
    EXPECT_EQ(qdThemeClassBit(totTab), 1u << 15);
}

}  // namespace

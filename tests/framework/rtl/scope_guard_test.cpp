#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/rtl/win32.h"
#include "framework/rtl/handles.h"
#include "framework/rtl/scope_guard.h"

// The undo runs on every way out; its own error reaches the caller on a normal
// exit and gives way to the error already under way otherwise.
TEST(ScopeGuard, UndoesOnEveryExitAndKeepsTheFirstError) {
    int undone = 0;
    {
        TScopeExit undo([&] { ++undone; });
    }
    EXPECT_EQ(1, undone);

    EXPECT_THROW(
        {
            TScopeExit undo([&] { ++undone; });
            throw std::runtime_error("work failed");
        },
        std::runtime_error);
    EXPECT_EQ(2, undone);

    EXPECT_THROW({ TScopeExit undo([] { throw std::logic_error("undo failed"); }); }, std::logic_error);

    try {
        TScopeExit undo([] { throw std::logic_error("undo failed"); });
        throw std::runtime_error("work failed");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("work failed", e.what());
    }

    {
        TScopeExit undo([&] { ++undone; });
        undo.Dismiss();
    }
    EXPECT_EQ(2, undone);
}

// An owned handle is closed once, by whoever holds it last; one handed out is not.
TEST(OwnedHandle, ClosesOnceAndHandsOver) {
    HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(nullptr, raw);
    DWORD flags = 0;
    {
        TKernelHandle first(raw);
        TKernelHandle second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(raw, second.Get());
        EXPECT_TRUE(GetHandleInformation(raw, &flags));
    }
    EXPECT_FALSE(GetHandleInformation(raw, &flags));  // closed with its last owner

    TKernelHandle kept(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE released = kept.Release();
    EXPECT_FALSE(kept);
    EXPECT_TRUE(GetHandleInformation(released, &flags));
    CloseHandle(released);

    TKernelHandle none(INVALID_HANDLE_VALUE);  // what CreateFileW returns on failure
    EXPECT_FALSE(none);
    EXPECT_TRUE(none.Close());  // nothing to free

    TKernelHandle closing(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const HANDLE closed = closing.Get();
    EXPECT_TRUE(closing.Close());
    EXPECT_FALSE(closing);
    EXPECT_FALSE(GetHandleInformation(closed, &flags));
}

// Which links the shell is given: web and mail links only, whatever text a
// file or an edit brings.
#include "framework/vcl/shell_links.h"

#include <gtest/gtest.h>

TEST(ShellLinks, OnlyWebAndMailLinksGoToTheShell) {
    const struct {
        const wchar_t* link;
        bool opens;
    } cases[] = {
        {L"http://example.org/", true},
        {L"HTTPS://example.org/a?b", true},
        {L"mailto:radio@example.org", true},
        {L" https://x", true},
        {L"file:///c:/windows/notepad.exe", false},
        {L"c:\\windows\\notepad.exe", false},
        {L"notepad", false},
        {L"javascript:alert(1)", false},
        {L"http://", false},
        {L"mailto:", false},
        {L"\\\\server\\share\\x.exe", false},
        {L"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsOpenableLink(c.link), c.opens) << String(c.link);
}

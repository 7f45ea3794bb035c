/*
 * Reads the scheme off the front of a link, accepts web and mail links that have something after
 * it, and opens a link; OpenLinkInShell only trims its text, so callers ask IsOpenableLink first.
 */
#include "framework/vcl/shell_links.h"

#include "framework/rtl/win32.h"

#include <shellapi.h>

#include "framework/rtl/strings.h"

namespace {

bool IsAsciiLetter(WideChar C) { return (C >= L'a' && C <= L'z') || (C >= L'A' && C <= L'Z'); }

}  // namespace

String LinkScheme(const String& AText) {
    if (AText.empty() || !IsAsciiLetter(AText[0])) return String();
    for (size_t i = 1; i < AText.size(); ++i) {
        const WideChar c = AText[i];
        if (c == L':') return LowerCase(AText.substr(0, i));
        if (!IsAsciiLetter(c) && !(c >= L'0' && c <= L'9') && c != L'+' && c != L'-' && c != L'.') break;
    }
    return String();
}

bool IsOpenableLink(const String& ALink) {
    const String link = Trim(ALink);
    const String scheme = LinkScheme(link);
    if (scheme != L"http" && scheme != L"https" && scheme != L"mailto") return false;
    // Something must follow the scheme and its slashes.
    size_t rest = scheme.size() + 1;
    while (rest < link.size() && link[rest] == L'/') ++rest;
    return rest < link.size();
}

void OpenLinkInShell(const String& ALink, int AShowCommand) {
    ShellExecuteW(nullptr, L"open", Trim(ALink).c_str(), nullptr, nullptr, AShowCommand);
}

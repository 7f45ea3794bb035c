/*
 * Hands the hook a result preset to the default text, so a hook that leaves it alone changes
 * nothing.
 */
#include "framework/rtl/resource_strings.h"

TResourceStringHook ResourceStringHook = nullptr;

String LoadResString(const ResourceString& resource) {
    const String text = resource.DefaultText ? resource.DefaultText : L"";
    if (!ResourceStringHook) return text;
    String result = text;
    ResourceStringHook(text, result);
    return result;
}

/*
 * Builds source texts that strain the script compiler and the XML reader, and pairs each with the
 * code that reads it. Preparing a case writes its text into one shared string and running it reads
 * that string back, so a case has to be prepared before it is run. The script cases also start the
 * units while preparing, and a script that does not compile leaves the run as an exception.
 */
#include "benchmarks/damaged_script_input.h"

#include "framework/rtl/exceptions.h"
#include "framework/rtl/units.h"
#include "script/core/script.h"
#include "script/core/xml_tree.h"

namespace {

// Prepare and Run take no arguments, so the text passes between them here. Each Prepare assigns
// before it appends, which drops any earlier text.
String g_source;

// The languages are registered when the units start; each case runs in a
// process of its own.
void StartUnits() {
    // Set only after InitializeUnits returns, so a start that throws is tried again on the next
    // call.
    static bool started = false;
    if (!started) InitializeUnits();
    started = true;
}

// Compiles the source; a refusal raises with the position and message.
void Compile() {
    TscScript script(nullptr);
    script.CreateRTTIModules();
    script.Lines()->SetText(g_source);
    if (!script.Compile()) throw Exception(L"compile error " + script.ErrorPosition + L" " + script.ErrorMessage);
}

}  // namespace

std::vector<TDamagedScriptCase> DamagedScriptCases() {
    return {
        {"script-array", "script declaring array[0..2147483647] of Integer",
         [] {
             StartUnits();
             // The bounds span 2147483648 elements, one more than a signed 32-bit integer can
             // hold.
             g_source = L"var\r\n  a: array[0..2147483647] of Integer;\r\nbegin\r\nend.";
         },
         Compile},
        {"script-var-list", "script declaring 20,000 variables in one list",
         [] {
             StartUnits();
             g_source = L"var\r\n  v0";
             // Starts at 1 because v0 is already written; the last name is v19999.
             for (int i = 1; i < 20000; ++i) g_source += L", v" + std::to_wstring(i);
             g_source += L": Integer;\r\nbegin\r\nend.";
         },
         Compile},
        {"script-statements", "script of 40,000 statements",
         [] {
             StartUnits();
             g_source = L"var\r\n  i: Integer;\r\nbegin\r\n";
             for (int i = 0; i < 40000; ++i) g_source += L"  i := i + " + std::to_wstring(i % 97) + L";\r\n";
             g_source += L"end.";
         },
         Compile},
        {"script-xml", "script XML document of 200,000 children",
         [] {
             g_source = L"<?xml version=\"1.0\"?><program>";
             for (int i = 0; i < 200000; ++i) g_source += L"<i n=\"" + std::to_wstring(i) + L"\"/>";
             g_source += L"</program>";
         },
         [] {
             TscXMLDocument document;
             LoadXMLText(document, g_source);
         }},
        {"script-xml-empty", "script XML document of only its declaration, saved and loaded back",
         [] { g_source = L"<?xml version=\"1.0\"?>"; },
         [] {
             TscXMLDocument document;
             LoadXMLText(document, g_source);
             TscXMLDocument again;
             LoadXMLText(again, SaveXMLText(document));
         }},
    };
}

// TscScript::Compile, the script's way into the compiler: the grammar walk
// makes the intermediate program, the builder makes the script's items of it.
#include "framework/rtl/string_lists.h"
#include "script/compiler/il_parser.h"
#include "script/core/script.h"

bool TscScript::Compile() {
    ErrorMessage.clear();
    TscILParser parser(this);
    parser.SelectLanguage(syntaxType_);
    if (parser.MakeIL(lines_->Text())) parser.MakeScript();
    if (!ErrorMessage.empty()) return false;
    ErrorPosition.clear();
    return true;
}

// The script interpreter's cases of the damaged-input benchmark: the largest
// input of each kind that its readers meet (an array declaration beyond the
// bound, a long variable list, a long program, a large XML document and one of
// only its declaration).
#pragma once

#include <functional>
#include <vector>

struct TDamagedScriptCase {
    const char* Name;
    const char* Input;
    std::function<void()> Prepare;  // builds the input; not timed
    std::function<void()> Run;      // reads it; a refusal raises with the error the reader gave
};

std::vector<TDamagedScriptCase> DamagedScriptCases();

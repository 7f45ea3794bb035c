// The program's start sequence: the application's title, the data module, then
// the main window, which becomes the application's main form.
#pragma once

void CreateProgramForms();

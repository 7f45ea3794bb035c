/*
 * Sets the application title, then creates the data module ahead of the main window.
 */
#include "app/program_start.h"

#include "app/main_data.h"
#include "app/main_frame.h"
#include "framework/vcl/application.h"

void CreateProgramForms() {
    Application->SetTitle(L"QV-420");
    Application->CreateForm(fMaindb);
    Application->CreateForm(fMainFrm);
}

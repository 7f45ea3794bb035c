/*
 * Stores a string list under one property as a nested list of strings, and reads it back by
 * replacing the current lines between BeginUpdate and EndUpdate.
 */
#include "framework/rtl/filer.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"

void TStrings::DefineProperties(TFiler* Filer) {
    TPersistent::DefineProperties(Filer);
    Filer->DefineProperty(
        L"Strings",
        [this](TReader* reader) {
            BeginUpdate();
            {
                // Runs EndUpdate even if a read throws, so BeginUpdate is still matched.
                TScopeExit endUpdate([&] { EndUpdate(); });
                Clear();
                reader->ReadListBegin();
                while (!reader->EndOfList()) Add(reader->ReadString());
                reader->ReadListEnd();
            }
        },
        [this](TWriter* writer) {
            writer->WriteListBegin();
            for (Integer i = 0; i < Count(); ++i) writer->WriteString(Strings(i));
            writer->WriteListEnd();
        },
        Count() > 0);
}

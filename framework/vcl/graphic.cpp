/*
 * Marks a picture modified and notifies its listener on a change, and turns loading and saving by
 * file name into the virtual stream calls, on a file stream that lives for one call.
 */
#include "framework/vcl/graphic.h"

QV_DEFINE_CLASS(TGraphic) {}

void TGraphic::SetTransparent(bool value) {
    if (value == transparent_) return;
    transparent_ = value;
    Changed(this);
}

// Setting true notifies even if the flag was already set; clearing it is silent.
void TGraphic::SetModified(bool value) {
    if (value)
        Changed(this);
    else
        modified_ = false;
}

void TGraphic::Changed(TObject*) {
    modified_ = true;
    if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const String& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TGraphic::SaveToFile(const String& fileName) {
    TFileStream stream(fileName, fmCreate);
    SaveToStream(&stream);
}

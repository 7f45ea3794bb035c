// The dialog that reads the radio's memory into the radio image.
#pragma once

#include "app/radio_link.h"

class TfReadRadio : public TfRadioLink {
    QV_CLASS(TfReadRadio, TfRadioLink)
public:
    explicit TfReadRadio(TComponent* AOwner) : TfRadioLink(AOwner) {}

    void FormShow(TObject* Sender);
    void btnOkClick(TObject* Sender);

    // True once a read completed and the image holds what was read.
    bool ReadDone = false;
    String RadioCode;

protected:
    void CheckIdentification() override;
    void StepBlock() override;
    int DrainPauseMs() const override { return 20; }
    int DrainPauseLimit() const override { return 50; }

private:
    void FinishRead();
    // Copies what was read to image offsets 16 to 431 and takes model and band
    // from the band code read.
    void StoreReadImage();

    std::array<Byte, 432> ReadArea{};
    int ReadCount = 0;
};

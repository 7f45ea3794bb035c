// The dialog that writes the radio image into a radio of the current model.
#pragma once

#include "app/radio_link.h"

class TfWriteRadio : public TfRadioLink {
    QV_CLASS(TfWriteRadio, TfRadioLink)
public:
    explicit TfWriteRadio(TComponent* AOwner) : TfRadioLink(AOwner) {}

    void FormShow(TObject* Sender);
    void btnOkClick(TObject* Sender);

protected:
    void CheckIdentification() override;
    void StepBlock() override;
    int DrainPauseMs() const override { return 50; }
    int DrainPauseLimit() const override { return 100; }
    void BeforeTimeOutMessage() override;

private:
    void StartWrite();
    // Stamps the image with the time of this write and starts the blocks.
    void GoOn();

    int BlockNo = 0;
};

// TqxButtonEdit: a mask text editor with embedded buttons that the
// application defines and handles in Properties.OnButtonClick. Created in
// code it has one ellipsis button; read from a form it has exactly the
// buttons stored there.
#pragma once

#include "controls/editcore/mask_edit.h"

class TqxCustomButtonEditProperties : public TqxCustomMaskEditProperties {
    QV_CLASS(TqxCustomButtonEditProperties, TqxCustomMaskEditProperties)
public:
    explicit TqxCustomButtonEditProperties(TPersistent* AOwner);

    TqxEditControlClass GetEditClass() const override;
};

class TqxButtonEditProperties : public TqxCustomButtonEditProperties {
    QV_CLASS(TqxButtonEditProperties, TqxCustomButtonEditProperties)
public:
    explicit TqxButtonEditProperties(TPersistent* AOwner) : TqxCustomButtonEditProperties(AOwner) {}
};

class TqxCustomButtonEdit : public TqxCustomMaskEdit {
    QV_CLASS(TqxCustomButtonEdit, TqxCustomMaskEdit)
public:
    explicit TqxCustomButtonEdit(TComponent* AOwner);

    // The button style, transparency and gradient values take effect.
    TqxContainerStyleValues GetIgnoredStyleValues() const override;

protected:
    TqxCustomButtonEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass);
};

class TqxButtonEdit : public TqxCustomButtonEdit {
    QV_CLASS(TqxButtonEdit, TqxCustomButtonEdit)
public:
    explicit TqxButtonEdit(TComponent* AOwner);

    TqxButtonEditProperties* Properties() const {
        return static_cast<TqxButtonEditProperties*>(TqxCustomButtonEdit::Properties());
    }
    TqxButtonEditProperties* GetProperties() const { return Properties(); }
    // Writing assigns into the editor's own properties.
    void SetProperties(TqxButtonEditProperties* Value) { TqxCustomButtonEdit::Properties()->Assign(Value); }

protected:
    // The buttons a form stores replace the default one.
    void ReadState(TReader* Reader) override;

private:
    bool buttonsCleared_ = false;
};

// TDataModule.
#include "framework/vcl/forms.h"

#include "framework/rtl/class_builder.h"
#include "framework/rtl/form_resources.h"
#include "framework/vcl/application.h"
#include "framework/vcl/screen.h"

QV_DEFINE_CLASS(TDataModule) {
    c.Property(L"OnCreate", &TDataModule::OnCreate, &TDataModule::OnCreate);
    c.Property(L"OnDestroy", &TDataModule::OnDestroy, &TDataModule::OnDestroy);
}

TDataModule::TDataModule(TComponent* AOwner) : TComponent(AOwner) {
    if (Screen) Screen->AddDataModule(this);
}

TDataModule::~TDataModule() {
    if (Screen) Screen->RemoveDataModule(this);
}

void TDataModule::AfterConstruction() {
    // A plain TDataModule has no descendant level to initialise, so the step is for subclasses.
    // DoCreate comes after it, so a handler set there is already in place.
    if (ClassType() != TDataModule::StaticClass()) InitInheritedComponent(this, TDataModule::StaticClass());
    DoCreate();
}

void TDataModule::BeforeDestruction() {
    // OnDestroy runs before the base class starts its own part of the teardown.
    DoDestroy();
    TComponent::BeforeDestruction();
}

void TDataModule::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    TComponent::GetChildren(Proc, Root);
    // Owned components without a parent are added only when this module is itself the root being
    // walked.
    if (Root == this) GetOwnedWithoutParent(this, Proc);
}

void TDataModule::DoCreate() {
    try {
        if (OnCreate.Assigned()) OnCreate(this);
    } catch (...) {
        // A failing handler is reported through Application here rather than passed straight up to
        // AfterConstruction.
        if (Application) Application->HandleException(this);
    }
}

void TDataModule::DoDestroy() {
    try {
        if (OnDestroy.Assigned()) OnDestroy(this);
    } catch (...) {
        if (Application) Application->HandleException(this);
    }
}

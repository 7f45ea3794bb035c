/*
 * Builds the state the rest of the program shares: DataModuleCreate makes both record sets ready,
 * creates the four application objects, then loads the tables, the settings and the message texts.
 * LoadMessages comes after LoadSettings because it is given the language name held in AppState.
 * The global pointer fMaindb follows the instance's lifetime.
 */
#include "app/main_data.h"

#include "app/app_state.h"
#include "app/language.h"
#include "app/model_tables.h"
#include "app/settings.h"
#include "framework/data/record_set.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "report/model/db_dataset.h"
#include "report/model/report.h"

TfMaindb* fMaindb = nullptr;

QV_DEFINE_CLASS(TfMaindb) {
    using T = TfMaindb;
    c.Field(L"myMain", &T::myMain);
    c.Field(L"myAdo", &T::myAdo);
    c.Field(L"rpMainData", &T::rpMainData);
    c.Field(L"rpDataset", &T::rpDataset);
    c.Field(L"rpReport", &T::rpReport);
    c.Method(L"DataModuleCreate", &T::DataModuleCreate);
}

TfMaindb::TfMaindb(TComponent* AOwner) : TDataModule(AOwner) { fMaindb = this; }

TfMaindb::~TfMaindb() {
    // A later instance may have taken the pointer over, so it is cleared only while it is this
    // one's.
    if (fMaindb == this) fMaindb = nullptr;
}

void TfMaindb::DataModuleCreate(TObject*) {
    myAdo->CreateDataSet();
    myMain->CreateDataSet();
    // The application objects live for the whole run.
    ModelTable = new TMacList;
    AppState = new TALL;
    BandTable = new TFrqList;
    Messages = new TLanguage;
    AppState->AppDir = ExtractFilePath(Application->ExeName());
    AppState->TestOnlineVisible = 0;
    AppState->NewPasswordOn = 0;
    AppState->CurrentChannel = 1;
    LoadBandTable();
    LoadModelTable();
    LoadSettings();
    LoadMessages(AppState->LanguageName);
    AppState->EditLock = 0;
}

// Class descriptors of the test editor shared by the edit tests.
#include "tests/controls/editcore/edit_test_editor.h"

namespace edittest {

QV_DEFINE_CLASS(EdTextViewData) { c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>(); }
QV_DEFINE_CLASS(EdTextProperties) {}
QV_DEFINE_CLASS(EdTextRepositoryItem) {}
QV_DEFINE_CLASS(EdInnerEdit) {}
QV_DEFINE_CLASS(EdEditData) {}
QV_DEFINE_CLASS(EdTextEdit) {}

}  // namespace edittest

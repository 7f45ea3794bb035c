// Tab orders read from a form. A control's TabOrder read while its parent reads
// its children waits here until the parent is loaded; then all of them take their
// places at once, since one placed as it is read would push the siblings read
// before it (TWinControl::SetTabOrder, TWinControl::Loaded).
#pragma once

#include <vector>

class TWinControl;

namespace tab_order_detail {

void Remember(const TWinControl* Control, int Order);
// Puts the controls of the list, still in reading order, at the places they were
// read with: place by place, the last control read with that place moves there.
// Distinct places are thus kept exactly; a control whose place a later one took,
// or whose place lies past the end, keeps its turn among those not moved.
void Place(std::vector<TWinControl*>& TabList);
// A control freed before its parent was loaded (a form that failed to read).
void Forget(const TWinControl* Control);

}  // namespace tab_order_detail

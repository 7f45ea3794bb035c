// Relabelling of a form from a language file: section = the form's name, keys
// = component name + ".Caption", ".Hint" or "." + item or column number. The
// default of every key is what the component shows, so a missing file, section
// or key changes nothing.
#pragma once

#include "framework/rtl/system.h"

#include <functional>

class TComponent;

// Tag values that steer relabelling.
constexpr Integer kTagNoRelabel = -2;      // a grid, list box or combo box keeps its texts
constexpr Integer kTagFirstItemOnly = -3;  // a combo box relabels only item 0

// Components are matched by class name along their class's ancestry, so a rule
// applies as soon as a class of that name (or a descendant) is registered.
void LocaliseForm(TComponent* form, const String& languageName, bool withLists);

// How every window relabels as it shows: from the current language's file
// whenever that file gives texts, the first language's included, so that the
// windows show the language the messages come from and the language dialog
// shows chosen. Answers whether it did.
bool LocaliseInCurrentLanguage(TComponent* form, bool withLists);

// The text of a key given the text shown now.
using TLocalisedText = std::function<String(const String& key, const String& current)>;
// LocaliseForm's walk with the texts from `text`: every key the form's section
// is read for, in order, with what the component shows.
void RelabelForm(TComponent* form, bool withLists, const TLocalisedText& text);

// Access to a grid's cell display texts, which are no published property; the
// grid's owner installs it.
struct TGridCellAccess {
    std::function<String(TComponent* grid, Integer col, Integer row)> Get;
    std::function<void(TComponent* grid, Integer col, Integer row, const String& text)> Set;
};
extern TGridCellAccess GridCellAccess;

// The texts the editor framework and the editor controls show or raise: one
// table of translatable resource strings, fetched on use through GetEditText.
#pragma once

#include <span>

#include "framework/rtl/resource_strings.h"

// The text of an entry: the stored text passed through the library's
// resource-string substitution.
String GetEditText(const ResourceString& AText);

// Edit properties and the edit control.
QV_RESOURCE_STRING(sqxEditInvalidInputValue, L"Invalid input value. Use escape key to abandon changes");
// Wording for an item that is refused; it has no placeholder, so it can't tell the user which item
// was meant.
QV_RESOURCE_STRING(sqxEditRepositoryItemNotAcceptable, L"The repository item is not acceptable");
// Popup edit.
QV_RESOURCE_STRING(sqxEditPopupCircularReferencingError, L"Circular referencing is not allowed");
// Text and numeric editing.
QV_RESOURCE_STRING(sqxEditNumericValueConvertError, L"Could not convert to numeric value");
// This entry and the next are fixed sentences without a placeholder, so the offending number or
// its limits can't be filled in by formatting.
QV_RESOURCE_STRING(sqxEditValueOutOfBounds, L"Value out of bounds");
QV_RESOURCE_STRING(sqxEditInvalidNumericValue, L"Invalid numeric value");
// Date and time editors.
QV_RESOURCE_STRING(sqxEditDateConvertError, L"Could not convert to date");
// Dates and times have separate conversion texts, so code that raises one of them has to pick the
// entry that matches the kind of value it was parsing.
QV_RESOURCE_STRING(sqxEditTimeConvertError, L"Could not convert to time");
QV_RESOURCE_STRING(sqxEditInvalidDate, L"Invalid Date");
// The popup captions are entries of their own, apart from the smart date words below: "Today" here
// and "today" there are translated separately, and changing one leaves the other as it was.
QV_RESOURCE_STRING(sqxDatePopupClear, L"Clear");
QV_RESOURCE_STRING(sqxDatePopupNow, L"Now");
// Unlike the general OK button text further down, this caption has no ampersand and so defines no
// keyboard mnemonic.
QV_RESOURCE_STRING(sqxDatePopupOK, L"OK");
QV_RESOURCE_STRING(sqxDatePopupToday, L"Today");
// Smart date words; fetched again on every use.
QV_RESOURCE_STRING(sqxDateToday, L"today");
// These words are lower case while the weekday names below are capitalised. Keep each word
// distinct from the others in a translation, since two equal words could not be told apart by
// their text.
QV_RESOURCE_STRING(sqxDateYesterday, L"yesterday");
QV_RESOURCE_STRING(sqxDateTomorrow, L"tomorrow");
// The weekdays run from Sunday to Saturday. EditTextTable lists entries in declaration order, so
// inserting or moving one here shifts the position of those after it.
QV_RESOURCE_STRING(sqxDateSunday, L"Sunday");
QV_RESOURCE_STRING(sqxDateMonday, L"Monday");
QV_RESOURCE_STRING(sqxDateTuesday, L"Tuesday");
QV_RESOURCE_STRING(sqxDateWednesday, L"Wednesday");
QV_RESOURCE_STRING(sqxDateThursday, L"Thursday");
QV_RESOURCE_STRING(sqxDateFriday, L"Friday");
QV_RESOURCE_STRING(sqxDateSaturday, L"Saturday");
// The ordinals run without a gap from first to seventh, one entry for each word, so a translation
// can use irregular forms.
QV_RESOURCE_STRING(sqxDateFirst, L"first");
QV_RESOURCE_STRING(sqxDateSecond, L"second");
QV_RESOURCE_STRING(sqxDateThird, L"third");
QV_RESOURCE_STRING(sqxDateFourth, L"fourth");
QV_RESOURCE_STRING(sqxDateFifth, L"fifth");
QV_RESOURCE_STRING(sqxDateSixth, L"sixth");
QV_RESOURCE_STRING(sqxDateSeventh, L"seventh");
QV_RESOURCE_STRING(sqxDateBOM, L"bom");
QV_RESOURCE_STRING(sqxDateEOM, L"eom");
QV_RESOURCE_STRING(sqxDateNow, L"now");
// Check box defaults.
QV_RESOURCE_STRING(sqxCheckBoxDisplayChecked, L"True");
QV_RESOURCE_STRING(sqxCheckBoxDisplayUnchecked, L"False");
QV_RESOURCE_STRING(sqxCheckBoxDisplayGrayed, L"");
// Radio group default caption.
QV_RESOURCE_STRING(sqxRadioGroupDefaultCaption, L"");
// Popup and dialog buttons.
QV_RESOURCE_STRING(sqxButtonOK, L"&OK");
// The ampersand marks the next letter as the keyboard mnemonic and is not shown as a character of
// its own. A translation has to place it again before a letter of the translated word.
QV_RESOURCE_STRING(sqxButtonCancel, L"&Cancel");
QV_RESOURCE_STRING(sqxButtonClose, L"&Close");
// Memo, picture and BLOB editors.
QV_RESOURCE_STRING(sqxBlobMemo, L"(MEMO)");
// Differs from the entry above in letter case alone. A translation into a script without upper and
// lower case needs another way to keep the two texts apart.
QV_RESOURCE_STRING(sqxBlobMemoEmpty, L"(memo)");
// The picture texts follow the same pattern as the memo pair: capitals here, small letters in the
// next entry.
QV_RESOURCE_STRING(sqxBlobPicture, L"(PICTURE)");
QV_RESOURCE_STRING(sqxBlobPictureEmpty, L"(picture)");
// The six menu captions from here to Save As use the mnemonics T, C, P, D, L and A. They don't
// repeat a letter, so each key picks one item; keep that when a caption is changed or translated.
QV_RESOURCE_STRING(sqxMenuItemCaptionCut, L"Cu&t");
QV_RESOURCE_STRING(sqxMenuItemCaptionCopy, L"&Copy");
QV_RESOURCE_STRING(sqxMenuItemCaptionPaste, L"&Paste");
QV_RESOURCE_STRING(sqxMenuItemCaptionDelete, L"&Delete");
// The three dots are part of the caption, the usual Windows sign that a command asks for more
// input before it acts.
QV_RESOURCE_STRING(sqxMenuItemCaptionLoad, L"&Load...");
QV_RESOURCE_STRING(sqxMenuItemCaptionSave, L"Save &As...");
// Calculator.
QV_RESOURCE_STRING(sqxCalcError, L"Error");
// Hyperlink editor: the address prefix put before a link that has none.
QV_RESOURCE_STRING(sqxHyperLinkPrefix, L"http://");
// Registered editor captions: a name, a vertical bar and a description.
QV_RESOURCE_STRING(sqxSEditRepositoryBlobItem, L"BlobEdit|Represents the BLOB editor");
// The bar is a separator, not text to show: "ButtonEdit" is the name and the rest the description.
// A translation must keep the bar, or the two halves can no longer be split.
QV_RESOURCE_STRING(sqxSEditRepositoryButtonItem, L"ButtonEdit|Represents an edit control with embedded buttons");
QV_RESOURCE_STRING(sqxSEditRepositoryCalcItem,
                   L"CalcEdit|Represents an edit control with a dropdown calculator window");
QV_RESOURCE_STRING(sqxSEditRepositoryCheckBoxItem,
                   L"CheckBox|Represents a check box control that allows selecting an option");
QV_RESOURCE_STRING(sqxSEditRepositoryComboBoxItem, L"ComboBox|Represents the combo box editor");
QV_RESOURCE_STRING(sqxSEditRepositoryCurrencyItem, L"CurrencyEdit|Represents an editor enabling editing currency data");
QV_RESOURCE_STRING(sqxSEditRepositoryDateItem, L"DateEdit|Represents an edit control with a dropdown calendar");
QV_RESOURCE_STRING(sqxSEditRepositoryHyperLinkItem, L"HyperLink|Represents a text editor with hyperlink functionality");
// The compiler joins the two literals into one. The space before the first closing quote is the
// only gap between "the" and "dropdown"; without it the words would run together.
QV_RESOURCE_STRING(sqxSEditRepositoryImageComboBoxItem,
                   L"ImageComboBox|Represents an editor displaying the list of images and text strings within the "
                   L"dropdown window");
QV_RESOURCE_STRING(sqxSEditRepositoryImageItem, L"Image|Represents an image editor");
QV_RESOURCE_STRING(sqxSEditRepositoryLookupComboBoxItem, L"LookupComboBox|Represents a lookup combo box control");
QV_RESOURCE_STRING(sqxSEditRepositoryMaskItem, L"MaskEdit|Represents a generic masked edit control.");
QV_RESOURCE_STRING(sqxSEditRepositoryMemoItem, L"Memo|Represents an edit control that allows editing memo data");
// Split like the image combo box caption; the space after "a" at the end of the first literal has
// to stay for the same reason.
QV_RESOURCE_STRING(sqxSEditRepositoryMRUItem,
                   L"MRUEdit|Represents a text editor displaying the list of most recently used items (MRU) within a "
                   L"dropdown window");
QV_RESOURCE_STRING(sqxSEditRepositoryPopupItem, L"PopupEdit|Represents an edit control with a dropdown list");
QV_RESOURCE_STRING(sqxSEditRepositorySpinItem, L"SpinEdit|Represents a spin editor");
QV_RESOURCE_STRING(sqxSEditRepositoryRadioGroupItem, L"RadioGroup|Represents a group of radio buttons");
QV_RESOURCE_STRING(sqxSEditRepositoryTextItem, L"TextEdit|Represents a single line text editor");
QV_RESOURCE_STRING(sqxSEditRepositoryTimeItem, L"TimeEdit|Represents an editor displaying time values");
// Regular expressions and masks.
QV_RESOURCE_STRING(sqxRegExprLine, L"Line");
// A bare word without a placeholder, like the entry before it: a position number has to be joined
// to it by the code that builds the message.
QV_RESOURCE_STRING(sqxRegExprChar, L"Char");
QV_RESOURCE_STRING(sqxRegExprNotAssignedSourceStream, L"The source stream is not assigned");
QV_RESOURCE_STRING(sqxRegExprEmptySourceStream, L"The source stream is empty");
QV_RESOURCE_STRING(sqxRegExprCantUsePlusQuantifier, L"The '+' quantifier cannot be applied here");
QV_RESOURCE_STRING(sqxRegExprCantUseStarQuantifier, L"The '*' quantifier cannot be applied here");
QV_RESOURCE_STRING(sqxRegExprCantCreateEmptyAlt, L"The alternative should not be empty");
QV_RESOURCE_STRING(sqxRegExprCantCreateEmptyBlock, L"The block should not be empty");
// The %s is a format placeholder for one string. Formatted with ")" the text reads: Illegal ')'. A
// translation must keep exactly one %s, as formatting supplies the argument by it.
QV_RESOURCE_STRING(sqxRegExprIllegalSymbol, L"Illegal '%s'");
QV_RESOURCE_STRING(sqxRegExprIllegalQuantifier, L"Illegal quantifier '%s'");
QV_RESOURCE_STRING(sqxRegExprIllegalIntegerValue, L"Illegal integer value");
QV_RESOURCE_STRING(sqxRegExprTooBigReferenceNumber, L"Too big reference number");
QV_RESOURCE_STRING(sqxRegExprCantCreateEmptyEnum, L"Can't create empty enumeration");
QV_RESOURCE_STRING(sqxRegExprSubrangeOrder,
                   L"The starting character of the subrange must be less than the finishing one");
// The form without a placeholder, for when there is no offending text to quote. The next entry is
// the form that quotes what was found and needs one string argument.
QV_RESOURCE_STRING(sqxRegExprHexNumberExpected0, L"Hexadecimal number expected");
QV_RESOURCE_STRING(sqxRegExprHexNumberExpected, L"Hexadecimal number expected but '%s' found");
QV_RESOURCE_STRING(sqxRegExprMissing, L"Missing '%s'");
QV_RESOURCE_STRING(sqxRegExprUnnecessary, L"Unnecessary '%s'");
// The doubled backslash is a C++ escape; the stored text holds a single one and reads: after '\'.
QV_RESOURCE_STRING(sqxRegExprIncorrectSpace, L"The space character is not allowed after '\\'");
QV_RESOURCE_STRING(sqxRegExprNotCompiled, L"Regular expression is not compiled");
QV_RESOURCE_STRING(sqxRegExprIncorrectParameterQuantifier, L"Incorrect parameter quantifier");
QV_RESOURCE_STRING(sqxRegExprCantUseParameterQuantifier, L"The parameter quantifier cannot be applied here");
// The closing colon makes this a heading, worded to have the details of the errors follow it.
QV_RESOURCE_STRING(sqxMaskEditRegExprError, L"Regular expression errors:");
QV_RESOURCE_STRING(sqxMaskEditInvalidEditValue, L"The edit value is invalid");

// Every entry of the table, in the order above.
std::span<const ResourceString* const> EditTextTable();

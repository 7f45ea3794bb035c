// Form text: the readable form of a component stream, as form files (*.form)
// hold it.
//
//   object Form1: TfMainFrm            (or `inherited Name: TClass` for a component
//     Caption = 'Radio'#13#10'QV'         an ancestor created; `inline` for frames)
//     Width = 400
//     Font.Name = 'Tahoma'             dotted names reach into sub-objects
//     Anchors = [akLeft, akTop]        sets
//     Kind = lfFlat                    enumerations, colours (clRed), False/True/nil
//     Ratio = 1.5                      floats; suffixes s (single), c (currency), d (date)
//     Lines.Strings = (                lists
//       'one'
//       'two')
//     Buttons = <                      collections
//       item
//         Caption = 'a'
//       end>
//     Data = {0A0B0C}                  binary data in hexadecimal
//     Text = 'long text ' +            '+' continues a string on the next line
//       'goes on'
//     OnClick = ButtonClick            events by the root's published method name
//     object Button1: TButton          owned components
//     end
//   end
//
// The text is UTF-8 (a byte-order mark is skipped); strings may hold any character
// directly or as #nnn codes. Malformed text raises EReadError naming the line.
#pragma once

#include "framework/rtl/filer.h"

// Text form -> component stream. With `lines`, records for each stream position
// where a property or object starts the text line it came from.
void ObjectTextToBinary(TStream* Input, TStream* Output, std::vector<std::pair<Int64, int>>* lines = nullptr);
// Component stream -> text form (UTF-8, CR LF line ends).
void ObjectBinaryToText(TStream* Input, TStream* Output);

// Reads a component tree from form text into Root (nil: creates the root from the
// text's class). Errors name the line.
TComponent* ReadComponentText(const String& Text, TComponent* Root);
TComponent* ReadComponentTextStream(TStream* Input, TComponent* Root);
// Writes Root and its tree as form text.
String WriteComponentText(TComponent* Root);

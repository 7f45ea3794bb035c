// A set property reads as the bits of its elements; in tests an element
// against it, and against a variable holding it.
var
  f: TFont;
  styles: Variant;
begin
  f := TFont.Create;
  f.Style := [fsBold, fsUnderline];
  Print(fsBold in f.Style);             // expect: True
  Print(fsItalic in f.Style);           // expect: False
  Print(fsUnderline in f.Style);        // expect: True
  Print(not (fsStrikeout in f.Style));  // expect: True
  styles := f.Style;
  Print(fsUnderline in styles);         // expect: True
  Print(fsItalic in styles);            // expect: False
  f.Style := [fsItalic];
  Print(fsBold in f.Style);             // expect: False
  Print(fsItalic in f.Style);           // expect: True
  Print(fsBold in [fsItalic, fsBold]);  // expect: True
  f.Free;
end.

// String values, concatenation, character indexing and comparison.
var
  s: String;
  c: Char;
begin
  s := 'Hello';
  s := s + ', ' + 'world';
  Print(s);                 // expect: Hello, world
  Print(s[1]);              // expect: H
  s[1] := 'J';
  Print(s);                 // expect: Jello, world
  c := s[5];
  Print(c);                 // expect: o
  Print('It''s');           // expect: It's
  Print('abc' < 'abd');     // expect: True
  Print('A' + #66 + #$43);  // expect: ABC
  Print(Length(s));         // expect: 12
end.

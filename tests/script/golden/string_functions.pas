// String functions.
var
  s: String;
begin
  Print(Copy('abcdef', 2, 3));         // expect: bcd
  Print(Pos('cd', 'abcdef'));          // expect: 3
  s := 'abcdef';
  Delete(s, 2, 2);
  Print(s);                            // expect: adef
  DeleteStr(s, 1, 1);
  Print(s);                            // expect: def
  Insert('XY', s, 2);
  Print(s);                            // expect: dXYef
  Print(Uppercase('mixed Case'));      // expect: MIXED CASE
  Print(Lowercase('MIXED Case'));      // expect: mixed case
  Print('[' + Trim('  padded  ') + ']'); // expect: [padded]
  Print(NameCase('JOHN SMITH'));       // expect: John Smith
  Print(NameCase(' JOHN'));            // expect:  john
  Print(CompareText('abc', 'ABC'));    // expect: 0
  Print(CompareText('abc', 'abd') < 0); // expect: True
  Print(Chr(65) + Chr(321));           // expect: AA
  Print(Ord('a'));                     // expect: 97
  Print(Length(123));                  // expect: 3
  s := 'abcdef';
  SetLength(s, 3);
  Print(s);                            // expect: abc
end.

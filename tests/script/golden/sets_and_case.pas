// Set constructors with ranges, the in operator and case statements.
var
  i: Integer;
  s: String;
begin
  Print(3 in [1, 3, 5]);       // expect: True
  Print(4 in [1, 3, 5]);       // expect: False
  Print(4 in [1, 3..5]);       // expect: True
  Print('c' in ['a'..'f']);    // expect: True
  for i := 1 to 6 do
    case i of
      1: s := 'one';
      2, 3: s := 'two or three';
      4..5: s := 'four or five';
    else
      s := 'other';
    end;
  Print(s);                    // expect: other
  case 2 of
    1: Print('no');
    2: Print('two');           // expect: two
  end;
  case 'x' of
    'a'..'m': Print('first half');
    'n'..'z': Print('second half'); // expect: second half
  end;
end.

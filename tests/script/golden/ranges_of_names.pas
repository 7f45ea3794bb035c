// Ranges whose bounds are names: array bounds, set ranges and case labels.
const
  Lo = 2;
  Hi = 4;
var
  a: array[Lo..Hi] of Integer;
  i: Integer;
begin
  a[Hi] := 7;
  Print(a[4]);              // expect: 7
  Print(3 in [Lo..Hi]);     // expect: True
  Print(5 in [Lo..Hi]);     // expect: False
  i := 3;
  case i of
    Lo..Hi: Print('inside'); // expect: inside
  end;
end.

// An assignment whose value does not fit is refused where the statement is
// known whole: at the end of its expression.
var
  i: Integer;
  x: Extended;
begin
  x := 7 / 2;
  i := 7 / 2;
end.
// expect compile error: 8:13 Incompatible types: 'Integer', 'Extended'

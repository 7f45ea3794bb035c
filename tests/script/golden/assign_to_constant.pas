// A constant cannot be assigned to: refused at the end of the expression.
const
  Limit = 10;
begin
  Limit := 5;
end.
// expect compile error: 5:13 Left side cannot be assigned to

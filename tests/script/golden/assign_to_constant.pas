const
  Limit = 10;
begin
  Limit := 5;
end.
// expect compile error: 4:3 Left side cannot be assigned to

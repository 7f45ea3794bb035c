// A missing THEN is reported at the token that stands there.
var
  i: Integer;
begin
  if i = 1
    i := 2;
end.
// expect compile error: 6:5 'THEN' expected

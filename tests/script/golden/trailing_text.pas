// Text after the final full stop is not silently dropped.
begin
  Print('x');
end.
Print('y');
// expect compile error: 5:1 Unexpected text

// Names are reported at the position just after them.
begin
  x := y;
end.
// expect compile error: 3:4 Undeclared identifier: 'x'

// A full stop after a name that no member name follows.
begin
  Host.;
end.
// expect compile error: 3:8 Identifier expected

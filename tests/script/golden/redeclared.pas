// Names are reported at the position just after them.
var
  a: Integer;
  a: String;
begin
end.
// expect compile error: 4:4 Identifier redeclared: 'a'

// Names are reported at the position just after them.
var
  s: String;
begin
  for s := 1 to 2 do ;
end.
// expect compile error: 5:8 For loop variable must be numeric variable

// A constructor called with fewer arguments than it declares.
var
  f: TForm;
begin
  f := TForm.Create;
end.
// expect compile error: 5:20 Not enough actual parameters

// A member that the class does not have.
var
  sl: TStringList;
begin
  sl := TStringList.Create;
  sl.Frobnicate(1);
end.
// expect compile error: 6:16 Undeclared identifier: 'Frobnicate'

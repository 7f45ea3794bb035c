// A method called with more arguments than it declares.
var
  sl: TStringList;
begin
  sl := TStringList.Create;
  sl.Add('a', 'b');
end.
// expect compile error: 6:9 Too many actual parameters

// Names of a string list can be read, not assigned: refused at the end of the
// expression.
var
  sl: TStringList;
begin
  sl := TStringList.Create;
  sl.Add('a=1');
  sl.Names[0] := 'b';
end.
// expect compile error: 8:21 Left side cannot be assigned to

// Names of a string list can be read, not assigned.
var
  sl: TStringList;
begin
  sl := TStringList.Create;
  sl.Add('a=1');
  sl.Names[0] := 'b';
end.
// expect compile error: 7:3 Left side cannot be assigned to

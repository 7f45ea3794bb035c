// An object used after the script freed it is refused, not touched.
var
  sl: TStringList;
begin
  sl := TStringList.Create;
  sl.Add('x');
  sl.Free;
  Print('freed');            // expect: freed
  sl.Add('y');
  Print('not reached');
end.
// expect runtime error like: Object reference * refers to a freed object

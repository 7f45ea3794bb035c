// The script may free only what it created; the host's objects stay.
begin
  Application.Free;
end.
// expect runtime error: Object of class TApplication was not created by the script and cannot be freed

// An automation object created by class name and driven by member name: a
// property written and read, methods with and without a used result, an
// indexed property read and written, and errors of the object as exceptions.
var
  d: Variant;
begin
  d := CreateOleObject('Scripting.Dictionary');
  d.CompareMode := 1;
  Print(d.CompareMode);          // expect: 1
  d.Add('one', 1);
  d.Add('two', 2);
  Print(d.Count);                // expect: 2
  Print(d.Item('two'));          // expect: 2
  d.Item('two') := 'zwei';
  Print(d.Item['two']);          // expect: zwei
  Print(d.Exists('ONE'));        // expect: True
  d.Remove('one');
  Print(d.Exists('one'));        // expect: False
  try
    d.Add('two', 3);
    Print('not reached');
  except
    Print('the object refused'); // expect: the object refused
  end;
  d.NoSuchMember(1);
end.
// expect runtime error: OLE error:80020003: NoSuchMember

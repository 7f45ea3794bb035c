// String lists made by the script: the constructor inherited from TObject,
// sorting, finding, names and values, the default property, objects.
var
  sl, other: TStringList;
  i: Integer;
begin
  sl := TStringList.Create;
  sl.Add('delta');
  sl.Add('alpha');
  sl.Add('charlie');
  Print(sl.Count);                  // expect: 3
  Print(sl.ClassName);              // expect: TStringList
  sl.Sorted := True;
  Print(sl.CommaText);              // expect: alpha,charlie,delta
  Print(sl.Find('charlie', i));     // expect: True
  Print(i);                         // expect: 1
  Print(sl.Find('bravo', i));       // expect: False
  Print(i);                         // expect: 1
  Print(sl.Strings[0] + ' ' + sl[0]); // expect: alpha alpha
  Print(sl.IndexOf('delta'));       // expect: 2
  sl.Sorted := False;
  sl.Insert(0, 'band=UHF');
  Print(sl.Names[0]);               // expect: band
  Print(sl.Values['band']);         // expect: UHF
  sl.Values['power'] := 'high';
  Print(sl.IndexOfName('power'));   // expect: 4
  sl.Move(4, 0);
  sl.Delete(1);
  Print(sl.CommaText);              // expect: power=high,alpha,charlie,delta
  other := TStringList.Create;
  other.Text := 'one' + Chr(13) + Chr(10) + 'two';
  sl.AddObject('list', other);
  Print(sl.IndexOfObject(other));   // expect: 4
  Print(TStringList(sl.Objects[4]).Count); // expect: 2
  other.Assign(sl);
  Print(other.Count);               // expect: 5
  sl.Clear;
  Print(sl.Count);                  // expect: 0
  other.Free;
  sl.Free;
end.

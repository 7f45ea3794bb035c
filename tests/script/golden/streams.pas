// Memory streams read and written through texts, reads clamped to what is
// left, seeking, copying, and string lists saved to and loaded from streams.
var
  s, dest: TMemoryStream;
  sl: TStringList;
  buffer: String;
  n: Integer;
begin
  s := TMemoryStream.Create;
  Print(s.Write('abcdefgh', 8));    // expect: 8
  Print(s.Write('xyz', 10));        // expect: 3
  Print(s.Size);                    // expect: 11
  Print(s.Seek(7, soFromBeginning)); // expect: 7
  n := s.Read(buffer, 10);
  Print(n);                         // expect: 4
  Print(buffer);                    // expect: hxyz
  Print(Length(buffer));            // expect: 4
  s.Position := 2;
  s.Read(buffer, 3);
  Print(buffer);                    // expect: cde
  Print(s.Seek(-1, soFromEnd));     // expect: 10
  dest := TMemoryStream.Create;
  s.Position := 0;
  Print(dest.CopyFrom(s, 5));       // expect: 5
  Print(dest.Size);                 // expect: 5
  sl := TStringList.Create;
  sl.Add('first');
  sl.Add('second');
  dest.Clear;
  sl.SaveToStream(dest);
  sl.Clear;
  dest.Position := 0;
  sl.LoadFromStream(dest);
  Print(sl.CommaText);              // expect: first,second
  sl.Free;
  dest.Free;
  s.Free;
end.

// Inc and Dec, variant type codes, variant arrays.
var
  i: Integer;
  v: Variant;
begin
  i := 10;
  Inc(i);
  Print(i);                            // expect: 11
  Inc(i, 5);
  Print(i);                            // expect: 16
  Dec(i, 2);
  Print(i);                            // expect: 14
  Dec(i);
  Print(i);                            // expect: 13
  Print(VarType('text') = varString);  // expect: True
  Print(VarType(1) = varInteger);      // expect: True
  Print(VarType(Null) = varNull);      // expect: True
  v := VarArrayCreate([1, 3], varVariant);
  v[1] := 'a';
  v[3] := 'c';
  Print(v[1] + v[3]);                  // expect: ac
  Print(varArray + varByRef);          // expect: 24576
  Print(nil);                          // expect: 0
end.

// "x := x + y" combines inside the variable; the result is what the plain
// assignment gives, and a failure leaves the variable as it was.
var
  s: String;
  v: Variant;
  i: Integer;
begin
  s := 'ab';
  s := s + 'cd';
  s := s + s;
  Print(s);                 // expect: abcdabcd
  v := '4';
  v := v + 1;
  Print(v);                 // expect: 5
  v := 7;
  try
    v := v + 'seven';
  except
    Print('failed');        // expect: failed
  end;
  Print(v);                 // expect: 7
  i := 2147483647;
  i := i + 1;
  Print(i);                 // expect: 2147483648
  v := 2.5;
  v := v * 2;
  Print(v);                 // expect: 5
end.

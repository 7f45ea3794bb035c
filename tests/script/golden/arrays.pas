// Arrays of one and two dimensions, bounds given as ranges or counts, arrays
// in procedures, Length and SetLength.
const
  N = 5;
var
  a: array[N] of Integer;
  b: array[1..3, 1..3] of Integer;
  i, j, sum: Integer;
  v: Variant;
begin
  for i := 0 to N - 1 do
    a[i] := i * i;
  sum := 0;
  for i := 0 to N - 1 do
    sum := sum + a[i];
  Print(sum);                 // expect: 30
  for i := 1 to 3 do
    for j := 1 to 3 do
      b[i, j] := i * 10 + j;
  Print(b[2, 3]);             // expect: 23
  Print(Length(a));           // expect: 5
  v := VarArrayCreate([0, 9], varVariant);
  Print(Length(v));           // expect: 10
  SetLength(v, 3);
  Print(Length(v));           // expect: 3
  v[2] := 'last';
  Print(v[2]);                // expect: last
end.

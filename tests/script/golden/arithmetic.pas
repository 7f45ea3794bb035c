// Operator priority, integer and float arithmetic, Boolean logic.
var
  i, j: Integer;
  x: Extended;
begin
  Print(1 + 2 * 3);          // expect: 7
  Print((1 + 2) * 3);        // expect: 9
  Print(-2 * 3 + 10);        // expect: 4
  Print(17 div 5);           // expect: 3
  Print(17 mod 5);           // expect: 2
  Print(7 / 2);              // expect: 3.5
  Print(1 shl 4);            // expect: 16
  Print(256 shr 2);          // expect: 64
  Print(6 and 3);            // expect: 2
  Print(6 or 3);             // expect: 7
  Print(6 xor 3);            // expect: 5
  Print(not True);           // expect: False
  Print((1 < 2) and (3 >= 3)); // expect: True
  Print(2 <> 2);             // expect: False
  i := 10;
  j := i * i - 1;
  Print(j);                  // expect: 99
  x := i / 4;
  Print(x);                  // expect: 2.5
  Print(1 + 2 = 3);          // expect: True
  Print($FF);                // expect: 255
  Print(1.5e3);              // expect: 1500
end.

// Mathematical functions; Round and Trunc give 64-bit results, and an error
// where the result does not fit 64 bits; Int gives an integer as declared.
var
  x: Extended;
begin
  Print(Round(2.5));                   // expect: 2
  Print(Round(3.5));                   // expect: 4
  Print(Round(-2.5));                  // expect: -2
  Print(Trunc(-2.7));                  // expect: -2
  Print(Int(2.7));                     // expect: 2
  Print(VarType(Int(2.7)) = varInteger); // expect: True
  Print(Round(3000000000.0));          // expect: 3000000000
  Print(Trunc(-3000000000.7));         // expect: -3000000000
  Print(Frac(2.75));                   // expect: 0.75
  Print(Sqrt(16));                     // expect: 4
  Print(Abs(-1.5));                    // expect: 1.5
  Print(Round(Sin(Pi / 2) * 1000));    // expect: 1000
  Print(Round(Cos(0)));                // expect: 1
  Print(Round(Tan(Pi / 4) * 1000));    // expect: 1000
  Print(Round(ArcTan(1) * 4000));      // expect: 3142
  Print(Round(Exp(1) * 1000));         // expect: 2718
  Print(Round(Ln(Exp(2))));            // expect: 2
  x := Random;
  Print((x >= 0) and (x < 1));         // expect: True
  Randomize;
  Print(Round(1e30));
end.
// expect runtime error: Invalid floating point operation

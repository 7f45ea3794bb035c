// Conversion functions; three thousand million keeps all ten digits.
var
  big: Variant;
begin
  big := 3000000000.0;
  Print(IntToStr(big));                   // expect: 3000000000
  Print(IntToStr(-42));                   // expect: -42
  Print(FloatToStr(2.5));                 // expect: 2.5
  Print(StrToInt('123') + 1);             // expect: 124
  Print(StrToFloat('1.25') * 2);          // expect: 2.5
  Print(DateToStr(EncodeDate(2024, 2, 29))); // expect: 2/29/2024
  Print(TimeToStr(EncodeTime(13, 5, 9, 0)));  // expect: 13:05:09
  Print(DateToStr(StrToDate('12/25/2023')));  // expect: 12/25/2023
  Print(VarType(StrToDate('12/25/2023')) = varDate); // expect: True
  Print(VarToStr(Null) + '|');            // expect: |
  Print(ValidInt('12a'));                 // expect: False
  Print(ValidFloat('1.5'));               // expect: True
  Print(ValidDate('2/30/2020'));          // expect: False
end.

// The same functions in a locale with a decimal comma and day-first dates.
// locale: second
begin
  Print(FloatToStr(2.5));                       // expect: 2,5
  Print(Format('%.2f', [3.14159]));             // expect: 3,14
  Print(FormatFloat('#,##0.00', 1234567.891));  // expect: 1.234.567,89
  Print(DateToStr(EncodeDate(2024, 2, 29)));    // expect: 29.02.2024
  Print(StrToFloat('1,25') * 2);                // expect: 2,5
  Print(ValidDate('31.02.2020'));               // expect: False
  Print(ValidDate('28.02.2020'));               // expect: True
end.

// Date functions.
var
  y, m, d, hh, nn, ss, ms: Word;
begin
  DecodeDate(EncodeDate(1999, 12, 31), y, m, d);
  Print(IntToStr(y) + ' ' + IntToStr(m) + ' ' + IntToStr(d)); // expect: 1999 12 31
  DecodeTime(EncodeTime(23, 59, 58, 250), hh, nn, ss, ms);
  Print(IntToStr(hh) + ':' + IntToStr(nn) + ':' + IntToStr(ss) + '.' + IntToStr(ms)); // expect: 23:59:58.250
  Print(DayOfWeek(EncodeDate(2024, 1, 7)));  // expect: 1
  Print(IsLeapYear(2000));                   // expect: True
  Print(IsLeapYear(1900));                   // expect: False
  Print(DaysInMonth(2000, 2));               // expect: 29
  Print(DaysInMonth(1900, 2));               // expect: 28
  Print(DaysInMonth(2023, 4));               // expect: 30
  Print(DaysInMonth(2023, 13));              // expect: 0
  Print(Now - Date < 1);                     // expect: True
  Print(Time < 1);                           // expect: True
end.

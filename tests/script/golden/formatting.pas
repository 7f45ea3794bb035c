// Format, FormatFloat, FormatDateTime and FormatMaskText.
begin
  Print(Format('%d items of %s', [3, 'tone'])); // expect: 3 items of tone
  Print(Format('%.2f', [3.14159]));             // expect: 3.14
  Print(FormatFloat('#,##0.00', 1234567.891));  // expect: 1,234,567.89
  Print(FormatFloat('000', 7));                 // expect: 007
  Print(FormatDateTime('yyyy-mm-dd hh:nn', EncodeDate(2023, 7, 4) + EncodeTime(9, 30, 0, 0))); // expect: 2023-07-04 09:30
  Print(FormatMaskText('000-0000;0;_', '5551234')); // expect: 555-1234
end.

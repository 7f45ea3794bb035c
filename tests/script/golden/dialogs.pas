// Common dialogs and message boxes answered by messages to their windows.
var
  d: TOpenDialog;
  answer: String;
begin
  AnswerMessageBox(6);
  Print(MessageDlg('Write the radio?', mtConfirmation, mbYes + mbNo, 0));  // expect: 6
  AnswerMessageBox(7);
  Print(MessageDlg('Write the radio?', mtConfirmation, mbYes + mbNo, 0));  // expect: 7
  d := TOpenDialog.Create(nil);
  d.Filter := 'Data File(*.dat)|*.dat';
  AnswerFileDialog('radio.dat', 1);
  Print(d.Execute);                           // expect: True
  Print(Pos('radio.dat', d.FileName) > 0);    // expect: True
  AnswerFileDialog('other.dat', 2);
  Print(d.Execute);                           // expect: False
  d.Free;
end.

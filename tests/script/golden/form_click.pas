// A form built by the script with a button whose OnClick is a script
// procedure: a real click runs it, and inside ShowModal the procedure's
// ModalResult ends the loop and is returned.
var
  f: TForm;
  b: TButton;
  e: TEdit;
  clicks: Integer;

procedure ButtonClick(Sender: TObject);
begin
  clicks := clicks + 1;
  Print('clicked ' + TButton(Sender).Caption);
  if clicks = 2 then f.ModalResult := mrOk;
end;

begin
  clicks := 0;
  f := TForm.Create(nil);
  f.Caption := 'Script form';
  f.SetBounds(50, 50, 300, 200);
  b := TButton.Create(f);
  b.Parent := f;
  b.Caption := 'Go';
  b.SetBounds(10, 10, 100, 30);
  e := TEdit.Create(f);
  e.Parent := f;
  e.Left := 10;
  e.Top := 60;
  e.Text := 'typed';
  Print(e.Text);                   // expect: typed
  Print(b.Owner = f);              // expect: True
  Print(f.Owner);                  // expect: 0
  Print(TForm(b.Parent).Caption);  // expect: Script form
  b.OnClick := 'ButtonClick';
  f.Show;
  Click(b);                        // expect: clicked Go
  f.Hide;
  ClickInModalLoop(b);
  Print(f.ShowModal);              // expect: clicked Go
                                   // expect: 1
  Print(clicks);                   // expect: 2
  b.OnClick := nil;
  f.Free;
end.

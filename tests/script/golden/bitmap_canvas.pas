// Drawing on a bitmap's canvas through the published pens and brushes, with
// the pixels read back.
var
  b: TBitmap;
  c: TCanvas;
begin
  b := TBitmap.Create;
  b.Width := 40;
  b.Height := 30;
  Print(b.Width * 100 + b.Height);  // expect: 4030
  c := b.Canvas;
  c.Brush.Color := clWhite;
  c.Pen.Color := clWhite;
  c.Rectangle(0, 0, 40, 30);
  c.Brush.Color := clBlue;
  c.Pen.Color := clBlue;
  c.Rectangle(5, 5, 15, 15);
  Print(c.Pixels[10, 10] = clBlue);  // expect: True
  Print(c.Pixels[20, 10] = clWhite); // expect: True
  c.Pixels[10, 20] := clRed;
  Print(c.Pixels[10, 20]);           // expect: 255
  c.Pen.Color := clLime;
  c.MoveTo(0, 25);
  c.LineTo(40, 25);
  Print(c.Pixels[30, 25] = clLime);  // expect: True
  c.Font.Name := 'Arial';
  c.Font.Size := 12;
  Print(c.TextWidth('WWW') > c.TextWidth('W'));  // expect: True
  Print(c.TextHeight('W') > 0);      // expect: True
  b.Free;
end.

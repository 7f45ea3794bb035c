// The script engine's XML classes: a document with items made by Add and by
// the item constructor, found by name, saved to a stream and read back.
var
  doc, back: TscXMLDocument;
  item, child: TscXMLItem;
  s: TMemoryStream;
begin
  doc := TscXMLDocument.Create;
  doc.Root.Name := 'radio';
  item := doc.Root.Add;
  item.Name := 'channel';
  item.Text := 'mhz="433.050"';
  child := TscXMLItem.Create;
  child.Name := 'power';
  doc.Root.AddItem(child);
  Print(doc.Root.Count);                     // expect: 2
  Print(doc.Root.Find('power'));             // expect: 1
  Print(doc.Root.FindItem('channel').Text);  // expect: mhz="433.050"
  Print(child.Root.Name);                    // expect: radio
  Print(child.Parent.Name);                  // expect: radio
  child.Data := 42;
  Print(doc.Root[1].Data);                   // expect: 42
  s := TMemoryStream.Create;
  doc.SaveToStream(s);
  s.Position := 0;
  back := TscXMLDocument.Create;
  back.LoadFromStream(s);
  Print(back.Root.Items[0].Text);            // expect: mhz="433.050"
  back.Free;
  s.Free;
  doc.Free;
end.

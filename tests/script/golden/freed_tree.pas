// Items reached through a document end with it: using one afterwards is
// refused.
var
  doc: TscXMLDocument;
  root: TscXMLItem;
begin
  doc := TscXMLDocument.Create;
  root := doc.Root;
  root.Name := 'kept';
  doc.Free;
  Print(root.Name);
end.
// expect runtime error like: Object reference * refers to a freed object

// A host class registered from its published properties, with module methods.
var
  h: TGoldenHost;
begin
  Host.Caption := 'set by script';
  Print(Host.Caption);       // expect: set by script
  Host.Count := 3;
  Host.Bump(4);
  Print(Host.Count);         // expect: 7
  Print(Host.Describe);      // expect: set by script#7
  h := Host;
  h.Count := h.Count * 2;
  Print(Host.Count);         // expect: 14
  Print(Host is TGoldenHost); // expect: True
end.

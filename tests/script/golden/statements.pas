// Every statement kind: if, while, repeat, for to and downto, break,
// continue, exit, with, and compound statements.
var
  i, n: Integer;
  s: String;

procedure Early;
begin
  Print('before exit');
  exit;
  Print('after exit');
end;

begin
  if 1 > 2 then Print('wrong') else Print('else taken'); // expect: else taken
  if True then
  begin
    Print('then taken');      // expect: then taken
  end;
  n := 0;
  while n < 5 do n := n + 2;
  Print(n);                   // expect: 6
  repeat
    n := n - 1
  until n = 3;
  Print(n);                   // expect: 3
  s := '';
  for i := 5 downto 1 do s := s + IntToStr(i);
  Print(s);                   // expect: 54321
  s := '';
  for i := 1 to 10 do
  begin
    if i = 2 then continue;
    if i = 5 then break;
    s := s + IntToStr(i);
  end;
  Print(s);                   // expect: 134
  Early;                      // expect: before exit
  with Host do
  begin
    Caption := 'with';
    Print(Caption);           // expect: with
  end;
  ;;
  Print('end');               // expect: end
end.

// An angle-bracket reference is a call of Get with the text between the brackets.
var
  s: String;
begin
  s := <Radio.Band> + '!';
  Print(s);                 // expect: got Radio.Band!
  case 1 of
    1: Print(<x>);          // expect: got x
  end;
end.

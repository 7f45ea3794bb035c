// A branch whose statement is empty still takes its values: nothing runs and
// the value does not reach the else part.
var
  i: Integer;
begin
  for i := 1 to 3 do
    case i of
      1: ;
      2: Print('two');        // expect: two
    else
      Print('else ' + IntToStr(i)); // expect: else 3
    end;
  case 5 of
    5: ;
  else
    Print('not printed');
  end;
  Print('done');              // expect: done
end.

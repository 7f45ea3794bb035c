// Exceptions raised by scripts and by the runtime, caught, re-raised from a
// handler, and finally parts that run on every way out.
var
  i: Integer;

procedure Risky(n: Integer);
begin
  if n > 1 then RaiseException('too big: ' + IntToStr(n));
  Print('fine ' + IntToStr(n));
end;

begin
  try
    Risky(1);                       // expect: fine 1
    Risky(2);
    Print('not reached');
  except
    Print('caught');                // expect: caught
  end;
  try
    i := StrToInt('abc');
  except
    Print('conversion failed');     // expect: conversion failed
  end;
  try
    try
      Risky(3);
    finally
      Print('finally runs');        // expect: finally runs
    end;
  except
    Print('outer caught');          // expect: outer caught
  end;
  for i := 1 to 3 do
  begin
    try
      if i = 2 then break;
    finally
      Print('finally ' + IntToStr(i)); // expect: finally 1
    end;                               // expect: finally 2
  end;
  try
    Risky(5);
  except
    Print('handler re-raises');     // expect: handler re-raises
    RaiseException('again');
  end;
  Print('not reached either');
end.
// expect runtime error: again

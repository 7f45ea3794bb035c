// Nested procedures, var parameters, functions with results, recursion, a
// procedure called before its text, default initial values.
var
  a, b: Integer;

procedure First;
begin
  Later;
end;

procedure Later;
begin
  Print('called before its text'); // expect: called before its text
end;

procedure Swap(var x, y: Integer);
var
  t: Integer;
begin
  t := x;
  x := y;
  y := t;
end;

function Fact(n: Integer): Integer;
begin
  if n <= 1 then Result := 1 else Result := n * Fact(n - 1);
end;

function Outer(n: Integer): Integer;
var
  total: Integer;

  procedure AddTwice(var acc: Integer; v: Integer);
  begin
    acc := acc + 2 * v;
  end;

begin
  total := 0;
  AddTwice(total, n);
  AddTwice(total, 1);
  Result := total;
end;

function Counter: Integer;
var
  calls: Integer = 100;
begin
  calls := calls + 1;
  Result := calls;
end;

function Keeper: Integer;
var
  kept: Integer;
begin
  kept := kept + 1;
  Result := kept;
end;

procedure Hides;
var
  a: String;
begin
  a := 'local a';
  Print(a);
end;

begin
  First;
  a := 1;
  b := 2;
  Swap(a, b);
  Print(IntToStr(a) + ' ' + IntToStr(b)); // expect: 2 1
  Print(Fact(10));            // expect: 3628800
  Print(Outer(5));            // expect: 12
  Print(Counter);             // expect: 101
  Print(Counter);             // expect: 101
  Print(Keeper);              // expect: 1
  Print(Keeper);              // expect: 2
  a := 5;
  Hides;                      // expect: local a
  Print(a);                   // expect: 5
end.

// The procedures program in JScript: variables are untyped, so the counter
// that keeps its value is a global one.
// expect same as: procedures.pas
var a, b, kept = 0;

function First() {
  Later();
}

function Later() {
  Print("called before its text");
}

function Swap(&x, &y) {
  var t = x;
  x = y;
  y = t;
}

function Fact(n) {
  if (n <= 1) return 1; else return n * Fact(n - 1);
}

function AddTwice(&acc, v) {
  acc = acc + 2 * v;
}

function Outer(n) {
  var total = 0;
  AddTwice(total, n);
  AddTwice(total, 1);
  return total;
}

function Counter() {
  var calls = 100;
  calls++;
  return calls;
}

function Keeper() {
  kept += 1;
  return kept;
}

function Hides() {
  var a;
  a = "local a";
  Print(a);
}

First();
a = 1;
b = 2;
Swap(a, b);
Print(IntToStr(a) + " " + IntToStr(b));
Print(Fact(10));
Print(Outer(5));
Print(Counter());
Print(Counter());
Print(Keeper());
Print(Keeper());
a = 5;
Hides();
Print(a);

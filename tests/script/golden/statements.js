// The statements program in JScript.
// expect same as: statements.pas
var i, n, s;

function Early() {
  Print("before exit");
  return;
  Print("after exit");
}

if (1 > 2) Print("wrong"); else Print("else taken");
if (True) {
  Print("then taken");
}
n = 0;
while (n < 5) n = n + 2;
Print(n);
do
  n--;
while (n != 3);
Print(n);
s = "";
for (i = 5; i >= 1; i--) s = s + IntToStr(i);
Print(s);
s = "";
for (i = 1; i <= 10; i++) {
  if (i == 2) continue;
  if (i == 5) break;
  s += IntToStr(i)
}
Print(s);
Early();
with (Host) {
  Caption = "with";
  Print(Caption);
}
Print("end")

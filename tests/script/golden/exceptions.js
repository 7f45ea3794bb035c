// The exceptions program in JScript.
// expect same as: exceptions.pas
var i;

function Risky(n) {
  if (n > 1) RaiseException("too big: " + IntToStr(n));
  Print("fine " + IntToStr(n));
}

try {
  Risky(1);
  Risky(2);
  Print("not reached");
} except {
  Print("caught");
}
try {
  i = StrToInt("abc");
} except {
  Print("conversion failed");
}
try {
  try {
    Risky(3);
  } finally {
    Print("finally runs");
  }
} except {
  Print("outer caught");
}
for (i = 1; i <= 3; i++) {
  try {
    if (i == 2) break;
  } finally {
    Print("finally " + IntToStr(i));
  }
}
try {
  Risky(5);
} except {
  Print("handler re-raises");
  RaiseException("again");
}
Print("not reached either");

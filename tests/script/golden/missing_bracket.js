var x = 2;
if (x > 1 Print(x);
// expect compile error: 2:11 ')' expected

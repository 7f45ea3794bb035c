// The arithmetic program in JScript.
// expect same as: arithmetic.pas
var i, j, x;
Print(1 + 2 * 3);
Print((1 + 2) * 3);
Print(-2 * 3 + 10);
Print(17 div 5);
Print(17 % 5);
Print(7 / 2);
Print(1 << 4);
Print(256 >> 2);
Print(6 && 3);
Print(6 || 3);
Print(6 ^ 3);
Print(!True);
Print((1 < 2) && (3 >= 3));
Print(2 != 2);
i = 10;
j = i * i - 1;
Print(j);
x = i / 4;
Print(x);
Print(1 + 2 == 3);
Print(0xFF);
Print(1.5e3);

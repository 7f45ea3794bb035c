// The sets and case program in JScript.
// expect same as: sets_and_case.pas
var i, s;
Print(3 in [1, 3, 5]);
Print(4 in [1, 3, 5]);
Print(4 in [1, 3..5]);
Print("c" in ["a".."f"]);
for (i = 1; i <= 6; i++)
  switch (i) {
    case 1: s = "one";
    case 2, 3: s = "two or three";
    case 4..5: s = "four or five";
    default: s = "other";
  }
Print(s);
switch (2) {
  case 1: Print("no");
  case 2: Print("two");
}
switch ("x") {
  case "a".."m": Print("first half");
  case "n".."z": { Print("second half"); }
}

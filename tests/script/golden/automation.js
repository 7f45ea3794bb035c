// The automation program in JScript.
// expect same as: automation.pas
var d = CreateOleObject("Scripting.Dictionary");
d.CompareMode = 1;
Print(d.CompareMode);
d.Add("one", 1);
d.Add("two", 2);
Print(d.Count);
Print(d.Item("two"));
d.Item("two") = "zwei";
Print(d.Item["two"]);
Print(d.Exists("ONE"));
d.Remove("one");
Print(d.Exists("one"));
try {
  d.Add("two", 3);
  Print("not reached");
} except {
  Print("the object refused");
}
d.NoSuchMember(1);

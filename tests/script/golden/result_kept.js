// A function that ends without return gives its Result as the last call
// left it, Null on the first call.
function Keep(v) {
  if (v != 0) return v;
}
Print(VarType(Keep(0)));   // expect: 1
Print(Keep(5));            // expect: 5
Print(Keep(0));            // expect: 5

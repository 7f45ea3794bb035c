// Units come through OnGetUnit; a unit used directly and through another unit
// is included once, and its statements run before the program's.
uses 'shapes.pu', 'greeting.pu';
// expect: counter starts
// expect: shapes starts
begin
  Print(Area(3, 4));          // expect: 12
  Print(Greet('unit'));       // expect: hello unit
  Print(UnitCounter);         // expect: 1
end.

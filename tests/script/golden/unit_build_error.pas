// A unit whose text walks but does not build fails the program with the
// unit's error, position and name.
uses 'undeclared_in_unit.pu';
begin
  Print('never');
end.
// expect compile error: undeclared_in_unit.pu 3:10 Undeclared identifier: 'Nowhere'

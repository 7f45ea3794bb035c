// A unit that fails to compile fails the program with the unit's error and name.
uses 'broken.pu';
begin
  Print('never');
end.
// expect compile error: broken.pu 3:3 'THEN' expected

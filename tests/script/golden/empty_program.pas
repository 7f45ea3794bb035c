// BEGIN END followed by a full stop is an empty program.
begin end.

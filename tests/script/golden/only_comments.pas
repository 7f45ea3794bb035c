// An empty program is no program.
// expect compile error: 3:1 'BEGIN' expected

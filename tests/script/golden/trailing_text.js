// Text that no statement accepts is not silently dropped.
Print("x");
) Print("y");
// expect compile error: 3:1 Unexpected text

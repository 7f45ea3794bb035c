' Two statements on one line need a colon between them.
Print("first") Print("second")
' expect compile error: 2:16 End of line expected

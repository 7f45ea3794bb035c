' Statements on one line separated by colons all run; a name never declared
' becomes a Variant variable.
Print("first") : Print("second")   ' expect: first
                                   ' expect: second
made = "made on first use" : Print(made) ' expect: made on first use

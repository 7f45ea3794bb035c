' The sets and case program in BasicScript.
' expect same as: sets_and_case.pas
Dim i As Integer
Dim s As String
Print(3 In [1, 3, 5])
Print(4 In [1, 3, 5])
Print(4 In [1, 3..5])
Print("c" In ["a".."f"])
For i = 1 To 6
  Select Case i
  Case 1: s = "one"
  Case 2, 3: s = "two or three"
  Case 4..5:
    s = "four or five"
  Case Else: s = "other"
  End Select
Next
Print(s)
Select Case 2
Case 1: Print("no")
Case 2: Print("two")
End Select
Select Case "x"
Case "a".."m": Print("first half")
Case "n".."z": Print("second half")
End Select

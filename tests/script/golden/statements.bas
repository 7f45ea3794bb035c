' The statements program in BasicScript.
' expect same as: statements.pas
Dim i, n As Integer
Dim s As String

Sub Early
  Print("before exit")
  Exit
  Print("after exit")
End Sub

If 1 > 2 Then
  Print("wrong")
Else
  Print("else taken")
End If
If True Then Print("then taken")
n = 0
While n < 5
  n = n + 2
Wend
Print(n)
Do
  n--
Loop Until n = 3
Print(n)
s = ""
For i = 5 To 1 Step -1
  s = s & IntToStr(i)
Next
Print(s)
s = ""
For i = 1 To 10
  If i = 2 Then Continue
  If i = 5 Then Break
  s += IntToStr(i)
Next
Print(s)
Early
With Host
  Caption = "with"
  Print(Caption)
End With
Print("end")

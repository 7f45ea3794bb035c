' The exceptions program in BasicScript.
' expect same as: exceptions.pas
Dim i As Integer

Sub Risky(n As Integer)
  If n > 1 Then RaiseException("too big: " & IntToStr(n))
  Print("fine " & IntToStr(n))
End Sub

Try
  Risky(1)
  Risky(2)
  Print("not reached")
Catch
  Print("caught")
End Try
Try
  i = StrToInt("abc")
Catch
  Print("conversion failed")
End Try
Try
  Try
    Risky(3)
  Finally
    Print("finally runs")
  End Try
Catch
  Print("outer caught")
End Try
For i = 1 To 3
  Try
    If i = 2 Then Break
  Finally
    Print("finally " & IntToStr(i))
  End Try
Next
Try
  Risky(5)
Catch
  Print("handler re-raises")
  RaiseException("again")
End Try
Print("not reached either")

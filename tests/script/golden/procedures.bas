' The procedures program in BasicScript: the helper of Outer stands beside it.
' expect same as: procedures.pas
Dim a, b As Integer

Sub First
  Later
End Sub

Sub Later()
  Print("called before its text")
End Sub

Sub Swap(ByRef x, ByRef y)
  Dim t = x
  x = y
  y = t
End Sub

Function Fact(n As Integer) As Integer
  If n <= 1 Then
    Return 1
  Else
    Return n * Fact(n - 1)
  End If
End Function

Sub AddTwice(ByRef acc As Integer, ByVal v As Integer)
  acc = acc + 2 * v
End Sub

Function Outer(n As Integer) As Integer
  Dim total As Integer
  total = 0
  AddTwice(total, n) : AddTwice(total, 1)
  Return total
End Function

Function Counter As Integer
  Dim calls As Integer = 100
  calls = calls + 1
  Return calls
End Function

Function Keeper As Integer
  Dim kept As Integer
  kept = kept + 1
  Return kept
End Function

Sub Hides
  Dim a As String
  a = "local a"
  Print(a)
End Sub

First
a = 1
b = 2
Swap(a, b)
Print(IntToStr(a) & " " & IntToStr(b))
Print(Fact(10))
Print(Outer(5))
Print(Counter)
Print(Counter)
Print(Keeper)
Print(Keeper)
a = 5
Hides
Print(a)

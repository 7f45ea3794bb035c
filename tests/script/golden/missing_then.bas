Dim i As Integer
If i = 1
  i = 2
End If
' expect compile error: 2:9 'THEN' expected

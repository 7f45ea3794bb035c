' The arithmetic program in BasicScript, which has no shift operators but
' joins text with the ampersand and divides whole numbers with the backslash.
Dim i, j As Integer
Dim x As Decimal
Print(1 + 2 * 3)            ' expect: 7
Print((1 + 2) * 3)          ' expect: 9
Print(-2 * 3 + 10)          ' expect: 4
Print(17 \ 5)               ' expect: 3
Print(17 Mod 5)             ' expect: 2
Print(7 / 2)                ' expect: 3.5
Print(6 And 3)              ' expect: 2
Print(6 Or 3)               ' expect: 7
Print(6 Xor 3)              ' expect: 5
Print(Not True)             ' expect: False
Print((1 < 2) And (3 >= 3)) ' expect: True
Print(2 <> 2)               ' expect: False
i = 10
j = i * i - 1
Print(j)                    ' expect: 99
x = i / 4
Print(x)                    ' expect: 2.5
Print(1 + 2 = 3)            ' expect: True
Print(0xFF)                 ' expect: 255
Print("n=" & 5)             ' expect: n=5
Print(5 & 1)                ' expect: 6
Print(1 + _
      2)                    ' expect: 3

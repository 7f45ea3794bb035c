' The automation program in BasicScript.
' expect same as: automation.pas
Dim d = CreateOleObject("Scripting.Dictionary")
d.CompareMode = 1
Print(d.CompareMode)
d.Add("one", 1)
d.Add("two", 2)
Print(d.Count)
Print(d.Item("two"))
d.Item("two") = "zwei"
Print(d.Item["two"])
Print(d.Exists("ONE"))
d.Remove("one")
Print(d.Exists("one"))
Try
  d.Add("two", 3)
  Print("not reached")
Catch
  Print("the object refused")
End Try
d.NoSuchMember(1)

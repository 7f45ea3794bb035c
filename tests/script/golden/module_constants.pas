// Constants, sets and enumerations the modules register.
begin
  Print(fmCreate);                  // expect: 65535
  Print(soFromEnd);                 // expect: 2
  Print(dupError);                  // expect: 2
  Print(VK_F1);                     // expect: 112
  Print(VK_F3);                     // expect: 114
  Print(VK_NUMPAD9);                // expect: 105
  Print(crSize = crSizeAll);        // expect: True
  Print(crSize);                    // expect: -22
  Print(mrYesToAll);                // expect: 10
  Print(clRed);                     // expect: 255
  Print(fsStrikeout);               // expect: 8
  Print(psInsideFrame);             // expect: 6
  Print(alClient);                  // expect: 5
  Print(caFree);                    // expect: 2
  Print(mtConfirmation);            // expect: 3
  Print(mbNo);                      // expect: 2
  Print(ofEnableSizing);            // expect: 524288
  Print(fdApplyButton);             // expect: 32768
end.

// Which serial ports exist.
#pragma once

// True when COMn can be opened, or exists but is in use by another program.
bool PortExists(int number);

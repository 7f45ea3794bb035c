// Result codes of the serial library and their texts. Operations below the port
// component return 0 or a count for success and a negative code for failure.
#pragma once

#include "framework/rtl/system.h"

// Codes the library produces or maps to exception classes.
enum : int {
    ecOK = 0,
    ecFileNotFound = -2,
    ecPathNotFound = -3,
    ecAccessDenied = -5,
    ecOutOfMemory = -8,

    ecBadHandle = -1001,
    ecBadArgument = -1002,
    ecGotQuitMsg = -1003,
    ecBufferTooBig = -1004,
    ecPortNotAssigned = -1005,
    ecInternal = -1006,

    ecBadId = -2001,
    ecBaudRate = -2002,
    ecByteSize = -2003,
    ecDefault = -2004,
    ecHardware = -2005,
    ecMemory = -2006,
    ecCommNotOpen = -2007,
    ecAlreadyOpen = -2008,
    ecNoHandles = -2009,
    ecNoTimers = -2010,
    ecNoPortSelected = -2011,
    ecNotOpenedByTapi = -2012,

    ecNullApi = -3001,
    ecNotSupported = -3002,
    ecRegisterHandlerFailed = -3003,
    ecPutBlockFail = -3004,
    ecGetBlockFail = -3005,
    ecOutputBufferTooSmall = -3006,
    ecBufferIsEmpty = -3007,
    ecTracingNotEnabled = -3008,
    ecLoggingNotEnabled = -3009,
    ecBaseAddressNotSet = -3010,

    ecNoMoreTriggers = -5001,
    ecTriggerTooLong = -5002,
    ecBadTriggerHandle = -5003,
};

// The text of the code's absolute value (at most 255 characters); codes the
// library has no text for take the system's message for that error number.
String ErrorText(int code);

// Number of entries of the text table (for the table's own checks).
int ErrorTextCount();

// Text of the prepared pages' saved bytes, as the report stores it.
#pragma once

#include "report/model/xml_serializer.h"

inline String Text(const AnsiString& Bytes) { return ReportBytesToString(Bytes); }

// The report's collections (data sets, variables, styles) in form streams: as
// XML items while the report itself is written by the serializer (so that they
// land in its PropData), else in the platform's binary collection form.
#pragma once

class TCollection;
class TReader;
class TWriter;
class TrpReport;

// While Report is being written by the serializer: a list holding, for each item,
// a list with the item's property text (report code page) as one long string;
// otherwise the binary collection form.
void WriteCollection(TCollection* Collection, TWriter* Writer, TrpReport* Report);

// Reads either form. The binary form is read as the platform reads it, then a
// byte 1 followed by a character c in the items' string values stands for the
// byte c + 128 (an 8-bit text of the report code page). The XML form clears the
// collection and fills one new item per list through the serializer reading
// Report, or without one through a serializer of its own whose errors go to the
// report's error log.
void ReadCollection(TCollection* Collection, TReader* Reader, TrpReport* Report);

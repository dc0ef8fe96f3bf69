// The usual row of a long recording, a good reading of the same day as the row before, read in
// one pass of 16-byte compares: a fraction of the cost of reading it field by field.
#pragma once

#include "core/RecordDay.h"
#include "core/RecordRow.h"

// The fields of a good reading's row at p whose date and offset are the known `day`'s, with 96
// bytes readable at p: where they end, exactly as the field-by-field reading finds it. Null for
// any other row (a failed scan, another day, an elapsed time of many digits, a fault), which the
// caller reads field by field: that tells the row from what is not one.
const char *GoodRowFieldsOfDay(const char *p, const TRecordDay &day, TRecordRow &row);

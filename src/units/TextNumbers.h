#pragma once
// The signed 64-bit reading of data-file keys: leading blanks, an optional sign, then digits
// up to the first other character; no digits give 0 and a number too large for 64 bits gives
// the nearest limit.
#include <cstdint>

int64_t ParseInt64(const char* text);

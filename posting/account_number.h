#pragma once

#include <QStringView>

#include <cstdint>

// An account number as the C library's strtol reads it into a 32-bit long:
// leading white space, an optional sign, then decimal digits up to the first
// other character; 0 when there are none, clamped at the 32-bit limits.
std::int32_t AccountNumber(QStringView text);

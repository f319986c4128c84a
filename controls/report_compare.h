#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// How the report list compares two cell texts when it sorts. The first rule
// that fits both texts decides:
//  1. both are unsigned hexadecimal numbers as C's wcstoul reads them with
//     base 16, consuming the whole text (blanks first, sign, "0x" allowed;
//     a minus sign wraps, values beyond 32 bits stop at the maximum);
//  2. both are numbers: ',' read as '.', C's wcstod stopping at the end or at
//     a '%' that ends the text;
//  3. both are dates (and/or times) in the given locale's way of writing them;
//  4. code unit by code unit, case-sensitive.
// Returns -1, 0 or 1.
int CompareCellTexts(const QString& a, const QString& b, const QLocale& locale);

// The single rules, for the comparison and for tests.
std::optional<quint32> ParseHexCell(const QString& text);
std::optional<double> ParseNumberCell(const QString& text);
// Days since 30.12.1899 with the time of day as fraction, as OLE dates count.
// Numeric dates follow the locale's day-month-year order (four-digit first
// numbers are read year first), month names of the locale are understood,
// two-digit years fall into 1930-2029, a date without year is in the current
// year and a time without date is on 30.12.1899.
std::optional<double> ParseDateCell(const QString& text, const QLocale& locale);

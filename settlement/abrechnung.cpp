#include "settlement/abrechnung.h"

qint64 CAbrechnung::SummeDerZeilen() const {
    // The reader keeps the sum of all magnitudes far from overflowing.
    qint64 sum = 0;
    for (const CAbrechnungsZeile& zeile : m_arrZeilen)
        sum += zeile.m_nBetragCent;
    return sum;
}

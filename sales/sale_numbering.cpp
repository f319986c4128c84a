#include "sales/sale_numbering.h"

#include <algorithm>

namespace {

char16_t FoldAsciiCase(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// Only A to Z are folded: "Ä" and "ä" stay different sales.
bool SameBookingText(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (FoldAsciiCase(a[i].unicode()) != FoldAsciiCase(b[i].unicode()))
            return false;
    return true;
}

} // namespace

int GetSaleNumber(const QList<CVerkaufData>& sales, const QString& buchungstext,
                  qsizetype skipIndex) {
    const QString wanted = buchungstext.trimmed();
    int highest = 0;
    for (qsizetype i = 0; i < sales.size(); ++i) {
        if (i == skipIndex)
            continue;
        if (!wanted.isEmpty() && SameBookingText(wanted, sales[i].m_strBuchungstext.trimmed()))
            return sales[i].m_nVerkaufNr;
        highest = std::max(highest, sales[i].m_nVerkaufNr);
    }
    return highest + 1;
}

void RenumberSales(QList<CVerkaufData>& sales) {
    QList<CVerkaufData> renumbered;
    renumbered.reserve(sales.size());
    for (CVerkaufData sale : sales) {
        sale.m_nVerkaufNr = GetSaleNumber(renumbered, sale.m_strBuchungstext, -1);
        renumbered.append(sale);
    }
    sales = std::move(renumbered);
}

QString SaleNumberText(int verkaufNr) {
    return QString::asprintf("%02d", verkaufNr);
}

#include "sales/sale_numbering.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>

namespace {

char16_t FoldAsciiCase(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// Only A to Z are folded: "Ä" and "ä" stay different sales.
bool GleicherBuchungstext(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (FoldAsciiCase(a[i].unicode()) != FoldAsciiCase(b[i].unicode()))
            return false;
    return true;
}

// A booking text as GetSaleNumber compares it: trimmed, A-Z folded to a-z.
// The key views the sale's text, so numbering a list copies no text.
struct FoldedKey {
    QStringView text; // trimmed
    bool operator==(const FoldedKey& other) const { return GleicherBuchungstext(text, other.text); }
};

size_t qHash(const FoldedKey& key, size_t seed = 0) {
    QVarLengthArray<char16_t, 128> folded(key.text.size());
    for (qsizetype i = 0; i < key.text.size(); ++i)
        folded[i] = FoldAsciiCase(key.text[i].unicode());
    return qHash(QStringView(folded.data(), folded.size()), seed);
}

} // namespace

int GetSaleNumber(const QList<CVerkaufData>& sales, const QString& buchungstext,
                  qsizetype skipIndex) {
    const QString wanted = buchungstext.trimmed();
    int highest = 0;
    for (qsizetype i = 0; i < sales.size(); ++i) {
        if (i == skipIndex)
            continue;
        if (!wanted.isEmpty() && GleicherBuchungstext(wanted, sales[i].m_strBuchungstext.trimmed()))
            return sales[i].m_nVerkaufNr;
        highest = std::max(highest, sales[i].m_nVerkaufNr);
    }
    return highest + 1;
}

// Numbering from scratch gives every product sale the number of the first
// earlier one with an equal text, else the next number: so a table from the
// folded text to its number gives the same result as GetSaleNumber on the
// growing array, without going over the array for every element. A settlement
// report brings tens of thousands of rows at once.
void RenumberSales(QList<CVerkaufData>& sales) {
    QHash<FoldedKey, int> numberOfText;
    numberOfText.reserve(sales.size());
    int highest = 0;
    // Detached once here, so that the keys' views stay valid while the
    // numbers are written.
    for (CVerkaufData& sale : sales) {
        const FoldedKey key{QStringView(sale.m_strBuchungstext).trimmed()};
        if (key.text.isEmpty()) {
            sale.m_nVerkaufNr = ++highest;
            continue;
        }
        int& number = numberOfText[key];
        if (number == 0)
            number = ++highest;
        sale.m_nVerkaufNr = number;
    }
}

QString VerkaufNrText(int verkaufNr) {
    return QString::asprintf("%02d", verkaufNr);
}

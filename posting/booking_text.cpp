#include "posting/booking_text.h"

#include "posting/account_number.h"

#include <QStringList>

namespace {

const QString kEuro = QStringLiteral("\"EUR\"");

QString DateField(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// The twelve fields of a split or fee line; only text, amount and account vary.
QString SplitLine(const QString& text, const QString& amount, std::int32_t account) {
    return QStringLiteral(";;\"\";;%1;%2;;%3;0;\"\";\"\";%4")
        .arg(CBookingText::Quoted(text), amount, QString::number(account), kEuro);
}

QString HeaderLine(const BookingHeader& h) {
    return QStringLiteral("%1;%2;%3;%4;%5;%6;%7;0;0;\"\";\"\";%8")
        .arg(DateField(h.buchungsdatum), DateField(h.heute), CBookingText::Quoted(h.belegkreis),
             QString::number(h.belegnummer), CBookingText::Quoted(h.hauptbuchungstext),
             h.ueberwiesen, QString::number(h.geldkonto), kEuro);
}

CLDString GrossOf(const CVerkaufData& sale, const CLDString& vatPercent) {
    CLDString gross, fees, net;
    ComputeSaleFees(sale, vatPercent, gross, fees, net);
    return gross;
}

} // namespace

std::vector<int> CBookingText::GroupNumbers(const QList<CVerkaufData>& sales) {
    std::vector<int> groups;
    groups.reserve(sales.size());
    std::int32_t previousAccount = 0;
    int previousSale = 0;
    int group = 0;
    for (const CVerkaufData& sale : sales) {
        const std::int32_t account = AccountNumber(sale.m_strKonto);
        if (account != previousAccount || sale.m_nVerkaufNr != previousSale)
            ++group;
        previousAccount = account;
        previousSale = sale.m_nVerkaufNr;
        groups.push_back(group);
    }
    return groups;
}

QString CBookingText::Quoted(const QString& text) {
    QString field;
    field.reserve(text.size() + 2);
    field += u'"';
    bool inLineBreak = false;
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n') {
            if (!inLineBreak)
                field += u' ';
            inLineBreak = true;
            continue;
        }
        inLineBreak = false;
        if (c == u'"')
            field += u'"';
        field += c;
    }
    field += u'"';
    return field;
}

// A line of 0,00 books nothing. A settlement report puts a charge of its own
// into the fee line and leaves its sale's split line empty, so such lines are
// left out; a list typed by hand has none, as every sale's gross is checked.
QString CBookingText::Build(const BookingHeader& header, const QList<CVerkaufData>& sales,
                            const CLDString& vatPercent) {
    QStringList lines;
    lines.reserve(sales.size() + 2);
    lines << HeaderLine(header);

    const std::vector<int> groups = GroupNumbers(sales);
    CLDString sum(0.0);
    for (qsizetype i = 0; i < sales.size(); ++i) {
        sum = sum.GetValue() + GrossOf(sales[i], vatPercent).GetValue();
        const bool groupEnds = i + 1 == sales.size() || groups[i + 1] != groups[i];
        if (groupEnds) {
            // The group's line carries the text and account of its last sale.
            if (!sum.IsZero())
                lines << SplitLine(sales[i].m_strBuchungstext, sum,
                                   AccountNumber(sales[i].m_strKonto));
            sum = 0.0;
        }
    }

    const CLDString fees(-header.summeGebuehren.GetValue());
    if (!fees.IsZero())
        lines << SplitLine(QStringLiteral("Gebühren Amazon"), fees, header.gegenkonto);
    return lines.join(u'\n');
}

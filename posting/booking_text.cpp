#include "posting/booking_text.h"

#include "posting/account_number.h"
#include "sales/ust_art.h"

namespace {

const QString kEuro = QStringLiteral("\"EUR\"");

QString DateField(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// The twelve fields of a split or fee line, added to the text in place: a
// payout of a thousand sales has as many lines. Only text, amount and
// account vary.
void AppendSplitLine(QString& out, const QString& text, const QString& amount, std::int32_t account,
                     const COssAngaben* oss = nullptr) {
    out += u'\n';
    out += QLatin1String(";;\"\";;");
    CBookingText::AppendQuoted(out, text);
    out += u';';
    out += amount;
    out += QLatin1String(";;");
    out += QString::number(account);
    if (oss && oss->IstGesetzt()) {
        out += u';';
        out += UStSatzText(oss->m_nSatz);
        out += u';';
        CBookingText::AppendQuoted(out, oss->m_strLand);
        out += QLatin1String(";\"OSS\";");
    } else {
        out += QLatin1String(";0;\"\";\"\";");
    }
    out += kEuro;
}

QString HeaderLine(const BookingHeader& h) {
    return QStringLiteral("%1;%2;%3;%4;%5;%6;%7;0;0;\"\";\"\";%8")
        .arg(DateField(h.buchungsdatum), DateField(h.heute), CBookingText::Quoted(h.belegkreis),
             QString::number(h.belegnummer), CBookingText::Quoted(h.hauptbuchungstext),
             h.ueberwiesen, QString::number(h.geldkonto), kEuro);
}

} // namespace

std::vector<int> CBookingText::GroupNumbers(const CVerkaufsZeilen& sales) {
    return GroupNumbers(sales, {});
}

std::vector<int> CBookingText::GroupNumbers(const CVerkaufsZeilen& sales,
                                            const std::vector<COssAngaben>& oss) {
    const bool withOss = oss.size() == static_cast<std::size_t>(sales.size());
    std::vector<int> groups;
    groups.reserve(sales.size());
    std::int32_t previousAccount = 0;
    int previousSale = 0;
    int group = 0;
    for (qsizetype i = 0; i < sales.size(); ++i) {
        const CVerkaufData& sale = sales[i];
        const std::int32_t account = AccountNumber(sale.m_strKonto);
        const bool ossChanges =
            withOss && i > 0 &&
            !(oss[static_cast<std::size_t>(i)] == oss[static_cast<std::size_t>(i - 1)]);
        if (account != previousAccount || sale.m_nVerkaufNr != previousSale || ossChanges)
            ++group;
        previousAccount = account;
        previousSale = sale.m_nVerkaufNr;
        groups.push_back(group);
    }
    return groups;
}

std::vector<COssAngaben> CBookingText::OssAngaben(const CVerkaufsZeilen& sales) {
    std::vector<COssAngaben> oss;
    for (qsizetype i = 0; i < sales.size(); ++i) {
        const CVerkaufData& sale = sales[i];
        if (sale.m_nUStArt != static_cast<int>(CUStArt::OSS))
            continue;
        if (oss.empty())
            oss.resize(static_cast<std::size_t>(sales.size()));
        oss[static_cast<std::size_t>(i)] = COssAngaben{sale.m_nUStSatz, sale.m_strUStLand};
    }
    return oss;
}

QString CBookingText::Quoted(const QString& text) {
    QString field;
    field.reserve(text.size() + 2);
    AppendQuoted(field, text);
    return field;
}

void CBookingText::AppendQuoted(QString& out, const QString& text) {
    out += u'"';
    bool inLineBreak = false;
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n') {
            if (!inLineBreak)
                out += u' ';
            inLineBreak = true;
            continue;
        }
        inLineBreak = false;
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
}

// A line of 0,00 books nothing. A settlement report puts a charge of its own
// into the fee line and leaves its sale's split line empty, so such lines are
// left out; a list typed by hand has none, as every sale's gross is checked.
//
// The running sum of a group is kept as a CLDString would keep it: each new
// value rounded to cents when stored, its text made from the value as set.
QString CBookingText::Build(const BookingHeader& header, const CVerkaufsZeilen& sales,
                            const CLDString& vatPercent) {
    return Build(header, sales, vatPercent, {});
}

QString CBookingText::Build(const BookingHeader& header, const CVerkaufsZeilen& sales,
                            const CLDString& vatPercent, const std::vector<COssAngaben>& oss) {
    const bool withOss = oss.size() == static_cast<std::size_t>(sales.size());
    constexpr qsizetype kUsualLineLength = 64;
    QString text;
    text.reserve((sales.size() + 2) * kUsualLineLength);
    text += HeaderLine(header);

    const std::vector<int> groups = GroupNumbers(sales, oss);
    const double vat = vatPercent.GetValue();
    double set = 0.0;                          // the value last given to the sum
    double sum = CLDString::RoundToCents(set); // the sum as stored
    for (qsizetype i = 0; i < sales.size(); ++i) {
        const double gross = ComputeSaleFeeValues(ReadSaleFeeInputs(sales[i]), vat).gross;
        set = sum + gross;
        sum = CLDString::RoundToCents(set);
        const bool groupEnds = i + 1 == sales.size() || groups[i + 1] != groups[i];
        if (groupEnds) {
            // The group's line carries the text and account of its last sale.
            if (!IsZeroAmount(sum))
                AppendSplitLine(text, sales[i].m_strBuchungstext, CLDString::FormatAmount(set),
                                AccountNumber(sales[i].m_strKonto),
                                withOss ? &oss[static_cast<std::size_t>(i)] : nullptr);
            set = 0.0;
            sum = CLDString::RoundToCents(set);
        }
    }

    const CLDString fees(-header.summeGebuehren.GetValue());
    if (!fees.IsZero())
        AppendSplitLine(text, QStringLiteral("Gebühren Amazon"), fees, header.gegenkonto);
    return text;
}

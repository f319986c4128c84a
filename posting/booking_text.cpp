#include "posting/booking_text.h"

#include "posting/plan_bauer.h"
#include "sales/ust_art.h"

namespace {

const QString kEuro = QStringLiteral("\"EUR\"");
const QString kDeutschland = QStringLiteral("DE");

QString DateField(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// Fields 13 and 14 of an intra-EU delivery: its buyer's VAT id; the goods
// left from Germany.
void AppendBuyerVatId(QString& out, const CPlanZeile& zeile) {
    out += u';';
    CBookingText::AppendQuoted(out, zeile.m_strUStIdKaeufer);
    out += QLatin1String(";\"\"");
}

// Fields 15-17 of a converted line: the original amount, its currency and
// the rate; fields 13 and 14 stand before them, empty on a line that names
// neither an OSS origin nor a buyer. A euro line gets none of them.
void AppendOriginalFields(QString& out, const CPlanZeile& zeile) {
    if (!zeile.IstUmgerechnet())
        return;
    if (!zeile.IstOss() && zeile.m_strUStIdKaeufer.isEmpty())
        out += QLatin1String(";\"\";\"\"");
    out += u';';
    zeile.m_originalBetrag.AnhaengenAn(out);
    out += u';';
    CBookingText::AppendQuoted(out, zeile.m_strOriginalWaehrung);
    out += u';';
    out += zeile.m_kurs.Text();
}

// The twelve fields of a split or fee line, added to the text in place: a
// payout of a thousand sales has as many lines.
void AppendSplitLine(QString& out, const CPlanZeile& zeile) {
    out += u'\n';
    out += QLatin1String(";;\"\";;");
    CBookingText::AppendQuoted(out, zeile.m_strText);
    out += u';';
    zeile.m_betrag.AnhaengenAn(out);
    out += QLatin1String(";;");
    out += QString::number(zeile.m_nKonto);
    if (zeile.IstOss()) {
        out += u';';
        out += UStSatzText(zeile.m_nUStSatz);
        out += u';';
        CBookingText::AppendQuoted(out, zeile.m_strUStLand);
        out += QLatin1String(";\"OSS\";");
    } else {
        out += QLatin1String(";0;\"\";\"\";");
    }
    out += kEuro;
    if (zeile.IstOss()) {
        // Field 13, a buyer's VAT id, is not known for a consumer's sale.
        out += QLatin1String(";\"\";");
        CBookingText::AppendQuoted(out, zeile.m_strUStUrsprung.isEmpty() ? kDeutschland
                                                                         : zeile.m_strUStUrsprung);
    } else if (!zeile.m_strUStIdKaeufer.isEmpty()) {
        AppendBuyerVatId(out, zeile);
    }
    AppendOriginalFields(out, zeile);
}

QString HeaderLine(const CPlanBuchung& b) {
    return QStringLiteral("%1;%2;%3;%4;%5;%6;%7;0;0;\"\";\"\";%8")
        .arg(DateField(b.m_dateBuchungsdatum), DateField(b.m_dateErfasst),
             CBookingText::Quoted(b.m_strBelegkreis), QString::number(b.m_nBelegnummer),
             CBookingText::Quoted(b.m_strHauptbuchungstext), b.BetragText(),
             QString::number(b.m_nGeldkonto), kEuro);
}

} // namespace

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

QString CBookingText::Drucken(const CPlanBuchung& buchung) {
    constexpr qsizetype kUsualLineLength = 64;
    QString text;
    text.reserve((buchung.m_arrZeilen.size() + 1) * kUsualLineLength);
    text += HeaderLine(buchung);
    for (const CPlanZeile& zeile : buchung.m_arrZeilen)
        AppendSplitLine(text, zeile);
    return text;
}

QString CBookingText::Build(const BookingHeader& header, const CVerkaufsZeilen& sales,
                            const CLDString& vatPercent) {
    return Build(header, sales, vatPercent, {});
}

QString CBookingText::Build(const BookingHeader& header, const CVerkaufsZeilen& sales,
                            const CLDString& vatPercent, const std::vector<COssAngaben>& oss) {
    return Drucken(CPlanBauer::Buchung(header, sales, vatPercent, oss));
}

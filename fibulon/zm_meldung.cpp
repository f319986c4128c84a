#include "zm_meldung.h"

namespace fibulon {
namespace {

// The layout of the import file in one place (see the README for its
// source): the version line, the field names, comma-separated rows.
constexpr char kCsvVersion[] = "#v3.0";
constexpr char kCsvFieldNames[] =
    "Umsatzsteuer-Identifikationsnummer (USt-IdNr.),Summe (Euro),Art der Leistung";
constexpr char kArtLieferung[] = "L";

} // namespace

ZmMeldung::ZmMeldung(const Books& books, Meldezeitraum zeitraum)
    : m_books(books), m_zeitraum(zeitraum) {}

void ZmMeldung::Add(const QList<BatchBooking>& batch) {
    for (const BatchBooking& booking : batch) {
        if (!m_zeitraum.Enthaelt(booking.bookingDate))
            continue;
        for (const BatchLine& line : booking.lines) {
            const Account* account = m_books.FindAccount(line.account);
            if (!line.tax.buyerVatId.isEmpty()) {
                m_summen[line.tax.buyerVatId] += line.amountCents;
            } else if (account && account->taxKind == TaxKind::IntraEu) {
                ++m_ohneUstIdNr;
                m_ohneUstIdNrCents += line.amountCents;
            }
        }
    }
}

QString ZmMeldung::Table() const {
    QString text = QStringLiteral("Zusammenfassende Meldung, %1 (%2 bis %3)\n\n"
                                  "USt-IdNr.        Summe (Euro)  Art\n")
                       .arg(m_zeitraum.Name(), m_zeitraum.von.toString(u"dd.MM.yyyy"),
                            m_zeitraum.bis.toString(u"dd.MM.yyyy"));
    for (auto it = m_summen.cbegin(); it != m_summen.cend(); ++it)
        text += it.key().leftJustified(16) + QString::number(GanzeEuro(*it)).rightJustified(14) +
                QStringLiteral("  L\n");
    if (m_summen.isEmpty())
        text += QStringLiteral("(keine innergemeinschaftlichen Lieferungen)\n");
    if (m_ohneUstIdNr > 0)
        text += QStringLiteral("\nHinweis: %1 Zeile(n) über %2 EUR auf einem Konto für "
                               "innergemeinschaftliche Lieferungen tragen keine USt-IdNr. des "
                               "Käufers und fehlen in der Meldung. Ohne sie ist die "
                               "Steuerbefreiung gefährdet.\n")
                    .arg(m_ohneUstIdNr)
                    .arg(FormatCents(m_ohneUstIdNrCents));
    return text;
}

QByteArray ZmMeldung::Csv() const {
    QByteArray csv = QByteArray(kCsvVersion) + '\n' + kCsvFieldNames + '\n';
    for (auto it = m_summen.cbegin(); it != m_summen.cend(); ++it) {
        // A sum that the cut leaves at zero is no delivery to report.
        if (GanzeEuro(*it) == 0)
            continue;
        csv += it.key().toLatin1() + ',' + QByteArray::number(GanzeEuro(*it)) + ',' +
               kArtLieferung + '\n';
    }
    return csv;
}

} // namespace fibulon

/*
 * Sums a quarter's OSS lines into bases and VAT and writes them as a German table or as the upload
 * file. Add looks through the batch twice, first for the sale dates of all orders, then for the
 * quarter's own lines, which AddLine converts to euros, splits and adds either to the quarter's
 * sales or to a correction of an earlier quarter. Table and Csv only read those sums, so they
 * belong after Add. Countries stay in the books' spelling in the maps and are changed to the tax
 * office's only on output.
 */
#include "oss_meldung.h"

#include "tax_split.h"

#include <QRegularExpression>

namespace fibulon {
namespace {

// The standard rates in hundredths of a percent, the highest rate of each
// member state (European Commission, Taxes in Europe Database, 2026: the
// same figures as Saldino's rate table). Any other rate is a reduced one.
struct StandardRate {
    const char* country;
    qint32 rate;
};
constexpr StandardRate kStandardRates[] = {
    {"AT", 2000}, {"BE", 2100}, {"BG", 2000}, {"CY", 1900}, {"CZ", 2100}, {"DK", 2500},
    {"EE", 2400}, {"ES", 2100}, {"FI", 2550}, {"FR", 2000}, {"GR", 2400}, {"HR", 2500},
    {"HU", 2700}, {"IE", 2300}, {"IT", 2200}, {"LT", 2100}, {"LU", 1700}, {"LV", 2100},
    {"MT", 1800}, {"NL", 2100}, {"PL", 2300}, {"PT", 2300}, {"RO", 2100}, {"SE", 2500},
    {"SI", 2200}, {"SK", 2300},
};

// The layout of the upload file in one place: its version line, the record
// types and the number format (see the README for where it comes from).
constexpr char kCsvVersion[] = "#v2.0";
constexpr char kSatzartInland[] = "1";
constexpr char kSatzartLager[] = "3";
constexpr char kSatzartKorrektur[] = "4";

QString Euro(qint64 cents) {
    return FormatCents(cents);
}

// "1234.50": the upload file's amounts, a point and two decimals.
QByteArray CsvAmount(qint64 cents) {
    // The sign is taken off first because integer division would lose it for small amounts: -5
    // cents gives 0 and 05, written as "-0.05".
    const bool negative = cents < 0;
    // Negating as an unsigned number also works for the smallest qint64, whose positive
    // counterpart does not fit into a qint64.
    const quint64 magnitude = negative ? -static_cast<quint64>(cents) : cents;
    return (negative ? "-" : "") + QByteArray::number(magnitude / 100) + '.' +
           QByteArray::number(magnitude % 100).rightJustified(2, '0');
}

// Hundredths of a percent have the same scale as cents, so 2550 comes out as "25.50".
QByteArray CsvRate(qint32 hundredths) {
    return CsvAmount(hundredths);
}

} // namespace

// Only the pointer to the rates is kept, so they must outlive the last call of Add.
OssMeldung::OssMeldung(Meldezeitraum quartal, const EzbKurse* kurse)
    : m_quartal(quartal), m_kurse(kurse) {}

// Counts and sums as it converts, so it may be called only once for each line; AddLine is its one
// caller.
qint64 OssMeldung::GrossOf(const BatchLine& line) {
    if (!line.foreign.IsSet())
        return line.amountCents;
    const QString& currency = line.foreign.currency;
    // The day asked for is the quarter's end, not the booking day, so each line of a currency gets
    // the same rate.
    const auto kurs = m_kurse ? m_kurse->KursAm(currency, m_quartal.bis) : std::optional<Kurs>();
    if (!kurs) {
        // The line still goes into the sums with its booked euros; the counter is what tells the
        // caller that the result is incomplete. Currencies are named only when rates were loaded,
        // and each just once, so an empty list beside a positive count means there were no rates
        // at all.
        ++m_ohneKurs;
        if (m_kurse && !m_waehrungenOhneKurs.contains(currency))
            m_waehrungenOhneKurs.append(currency);
        return line.amountCents;
    }
    const qint64 euros = kurs->InEuroCent(line.foreign.originalCents);
    Umrechnung& umrechnung = m_umrechnungen[currency];
    umrechnung.gebuchtCents += line.amountCents;
    umrechnung.umgerechnetCents += euros;
    umrechnung.kurs = *kurs;
    return euros;
}

QString OssMeldung::OrderId(QStringView text) {
    // The lookarounds refuse an id inside a longer run of digits: "1302-1234567-1234567" gives no
    // match and so an empty string. Being static, the expression is built only once.
    static const QRegularExpression orderId(
        QStringLiteral("(?<![0-9])\\d{3}-\\d{7}-\\d{7}(?![0-9])"));
    return orderId.match(text).captured();
}

bool OssMeldung::IsStandardRate(const QString& country, qint32 rateHundredths) {
    // Expects the books' spelling, "GR" and not "EL", so it must be asked before MeldeLand is
    // applied. A country that is not in the table has no standard rate here, and each of its rates
    // counts as reduced.
    for (const StandardRate& standard : kStandardRates) {
        if (country == QLatin1String(standard.country))
            return standard.rate == rateHundredths;
    }
    return false;
}

QString OssMeldung::MeldeLand(const QString& country) {
    return country == u"GR" ? QStringLiteral("EL") : country;
}

void OssMeldung::Add(const QList<BatchBooking>& batch) {
    // Each order's first sale: the day its quarter is taken from.
    QMap<QString, QDate> sales;
    // All lines are searched, in whatever quarter and whether OSS or not, and before any refund is
    // sorted, because a refund may stand ahead of its sale in the batch. The map lives only for
    // this call, so sales and refunds must arrive in the same batch.
    for (const BatchBooking& booking : batch) {
        for (const BatchLine& line : booking.lines) {
            if (line.amountCents <= 0)
                continue;
            const QString id = OrderId(line.text);
            if (id.isEmpty())
                continue;
            // A new id starts with an invalid date, which the test below replaces; after that only
            // an earlier day does.
            QDate& first = sales[id];
            if (!first.isValid() || booking.bookingDate < first)
                first = booking.bookingDate;
        }
    }
    for (const BatchBooking& booking : batch) {
        if (!m_quartal.Enthaelt(booking.bookingDate))
            continue;
        for (const BatchLine& line : booking.lines) {
            if (line.tax.IsOss())
                AddLine(line, sales);
        }
    }
}

void OssMeldung::AddLine(const BatchLine& line, const QMap<QString, QDate>& sales) {
    const qint64 gross = GrossOf(line);
    // The base is what remains of the gross, so base and VAT add up to it to the cent, whatever
    // the rounding of the VAT.
    const qint64 vat = VatInGross(gross, line.tax.rateHundredths);
    const Summe summe{gross - vat, vat};
    std::optional<Meldezeitraum> original;
    if (line.amountCents < 0) {
        // An empty order id is never stored as a key, so a refund without one gets the same
        // invalid date as one whose sale is unknown. A sale within the quarter leaves original
        // empty, and the refund simply lowers the quarter's sums.
        const QDate sale = sales.value(OrderId(line.text));
        if (!sale.isValid())
            ++m_ohneVerkauf;
        else if (sale < m_quartal.von)
            original = Meldezeitraum::QuartalVon(sale);
    }
    // A correction drops rate and origin: for the return of Q4 2026, a refund to France of a sale
    // booked on 28.09.2026 goes to {2026, 3, "FR"}, together with French refunds at other rates.
    Summe& target = original
                        ? m_korrekturen[{original->Jahr(), original->Quartal(), line.tax.country}]
                        : m_umsaetze[{line.tax.origin, line.tax.country, line.tax.rateHundredths}];
    target.bemessungsgrundlageCents += summe.bemessungsgrundlageCents;
    target.steuerCents += summe.steuerCents;
}

namespace {

// One row of a table: the leading columns, then base and VAT right-aligned.
QString TableRow(const QString& lead, const QString& base, const QString& vat) {
    return lead + base.rightJustified(21) + vat.rightJustified(14) + u'\n';
}

} // namespace

QString OssMeldung::ConversionText() const {
    if (m_umrechnungen.isEmpty())
        return {};
    QString text = QStringLiteral("\nUmrechnung fremder Währungen zum EZB-Kurs des letzten Tages "
                                  "des Quartals (oben schon umgerechnet)\n") +
                   TableRow(QStringLiteral("Währung  Kurs      vom         Gebucht (EUR)"),
                            QStringLiteral("Nach EZB-Kurs"), QStringLiteral("Unterschied"));
    for (auto it = m_umrechnungen.cbegin(); it != m_umrechnungen.cend(); ++it) {
        const QString lead = it.key().leftJustified(9) + it->kurs.Text().leftJustified(10) +
                             it->kurs.tag.toString(u"dd.MM.yyyy") +
                             Euro(it->gebuchtCents).rightJustified(15);
        text += TableRow(lead.leftJustified(46), Euro(it->umgerechnetCents),
                         Euro(it->umgerechnetCents - it->gebuchtCents));
    }
    return text;
}

QString OssMeldung::Table() const {
    QString text = QStringLiteral("OSS-Meldung (EU-Regelung), %1 (%2 bis %3)\n")
                       .arg(m_quartal.Name(), m_quartal.von.toString(u"dd.MM.yyyy"),
                            m_quartal.bis.toString(u"dd.MM.yyyy"));
    const QString base = QStringLiteral("Bemessungsgrundlage");
    const QString vat = QStringLiteral("Umsatzsteuer");
    // Two passes over the same map, one for each section. An empty origin marks goods sent from
    // Germany.
    for (const bool fromAbroad : {false, true}) {
        text +=
            fromAbroad
                ? QStringLiteral("\nLieferungen aus einem Lager in einem anderen Mitgliedstaat\n")
                : QStringLiteral("\nLieferungen aus Deutschland\n");
        const QString start = fromAbroad ? QStringLiteral("Beginn ") : QString();
        text += TableRow(start + QStringLiteral("Land  Steuersatz  Art     "), base, vat);
        bool any = false;
        for (auto it = m_umsaetze.cbegin(); it != m_umsaetze.cend(); ++it) {
            const auto& [origin, country, rate] = it.key();
            // Skips the other section's rows: an empty origin in the abroad pass, a filled one in
            // the German pass.
            if (origin.isEmpty() == fromAbroad)
                continue;
            any = true;
            // The widths 6, 10, 2 and 8 make 26 characters, the length of the heading above, plus
            // 7 in both when the origin leads. Change them together or the columns drift apart.
            const QString lead = (fromAbroad ? MeldeLand(origin).leftJustified(7) : QString()) +
                                 MeldeLand(country).leftJustified(6) +
                                 (FormatRate(rate) + QStringLiteral(" %")).rightJustified(10) +
                                 QStringLiteral("  ") +
                                 (IsStandardRate(country, rate) ? QStringLiteral("normal")
                                                                : QStringLiteral("ermäßigt"))
                                     .leftJustified(8);
            text += TableRow(lead, Euro(it->bemessungsgrundlageCents), Euro(it->steuerCents));
        }
        if (!any)
            text += QStringLiteral("(keine)\n");
    }
    text += QStringLiteral("\nBerichtigungen früherer Quartale\n") +
            TableRow(QStringLiteral("Quartal  Land").leftJustified(26), base, vat);
    for (auto it = m_korrekturen.cbegin(); it != m_korrekturen.cend(); ++it) {
        const auto& [year, quarter, country] = it.key();
        const QString lead = QStringLiteral("%1/%2").arg(quarter).arg(year).leftJustified(9) +
                             MeldeLand(country).leftJustified(17);
        text += TableRow(lead, Euro(it->bemessungsgrundlageCents), Euro(it->steuerCents));
    }
    if (m_korrekturen.isEmpty())
        text += QStringLiteral("(keine)\n");
    text += ConversionText();
    if (m_ohneVerkauf > 0)
        text += QStringLiteral("\nHinweis: %1 Erstattung(en) ohne Bestellnummer oder ohne den "
                               "Verkauf im Buchungsstapel: sie stehen im %2, nicht als "
                               "Berichtigung eines früheren Quartals. Bitte prüfen.\n")
                    .arg(m_ohneVerkauf)
                    .arg(m_quartal.Name());
    return text;
}

QByteArray OssMeldung::Csv() const {
    QByteArray csv = QByteArray(kCsvVersion) + '\n';
    for (auto it = m_umsaetze.cbegin(); it != m_umsaetze.cend(); ++it) {
        const auto& [origin, country, rate] = it.key();
        // The return takes no zero bases: a quarter whose refunds cancel its
        // sales has nothing to report for that rate.
        if (it->bemessungsgrundlageCents == 0 && it->steuerCents == 0)
            continue;
        const QByteArray type = IsStandardRate(country, rate) ? "STANDARD" : "REDUCED";
        // The part both sale records share, for example "FR,STANDARD,20.00,100.00,20.00" for a
        // base of 100 euros. The upload uses points and no thousands separators, hence CsvAmount
        // and not Euro.
        const QByteArray tail = MeldeLand(country).toLatin1() + ',' + type + ',' + CsvRate(rate) +
                                ',' + CsvAmount(it->bemessungsgrundlageCents) + ',' +
                                CsvAmount(it->steuerCents) + '\n';
        if (origin.isEmpty())
            csv += QByteArray(kSatzartInland) + ',' + tail;
        else // the seller's VAT id in the country of departure is added in the portal
            csv += QByteArray(kSatzartLager) + ',' + MeldeLand(origin).toLatin1() + ",," + tail;
    }
    for (auto it = m_korrekturen.cbegin(); it != m_korrekturen.cend(); ++it) {
        const auto& [year, quarter, country] = it.key();
        // The record carries only the VAT, so the VAT alone decides whether there is anything to
        // correct.
        if (it->steuerCents == 0)
            continue;
        csv += QByteArray(kSatzartKorrektur) + ',' + QByteArray::number(year) + ',' +
               QByteArray::number(quarter) + ',' + MeldeLand(country).toLatin1() + ',' +
               CsvAmount(it->steuerCents) + '\n';
    }
    return csv;
}

} // namespace fibulon

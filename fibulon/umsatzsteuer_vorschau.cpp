#include "umsatzsteuer_vorschau.h"

#include "booking_text.h"
#include "tax_split.h"

namespace fibulon {
namespace {

QString CountryName(const QString& code) {
    static const QMap<QString, QString> names = {
        {QStringLiteral("AT"), QStringLiteral("Österreich")},
        {QStringLiteral("BE"), QStringLiteral("Belgien")},
        {QStringLiteral("BG"), QStringLiteral("Bulgarien")},
        {QStringLiteral("CY"), QStringLiteral("Zypern")},
        {QStringLiteral("CZ"), QStringLiteral("Tschechien")},
        {QStringLiteral("DK"), QStringLiteral("Dänemark")},
        {QStringLiteral("EE"), QStringLiteral("Estland")},
        {QStringLiteral("ES"), QStringLiteral("Spanien")},
        {QStringLiteral("FI"), QStringLiteral("Finnland")},
        {QStringLiteral("FR"), QStringLiteral("Frankreich")},
        {QStringLiteral("GR"), QStringLiteral("Griechenland")},
        {QStringLiteral("HR"), QStringLiteral("Kroatien")},
        {QStringLiteral("HU"), QStringLiteral("Ungarn")},
        {QStringLiteral("IE"), QStringLiteral("Irland")},
        {QStringLiteral("IT"), QStringLiteral("Italien")},
        {QStringLiteral("LT"), QStringLiteral("Litauen")},
        {QStringLiteral("LU"), QStringLiteral("Luxemburg")},
        {QStringLiteral("LV"), QStringLiteral("Lettland")},
        {QStringLiteral("MT"), QStringLiteral("Malta")},
        {QStringLiteral("NL"), QStringLiteral("Niederlande")},
        {QStringLiteral("PL"), QStringLiteral("Polen")},
        {QStringLiteral("PT"), QStringLiteral("Portugal")},
        {QStringLiteral("RO"), QStringLiteral("Rumänien")},
        {QStringLiteral("SE"), QStringLiteral("Schweden")},
        {QStringLiteral("SI"), QStringLiteral("Slowenien")},
        {QStringLiteral("SK"), QStringLiteral("Slowakei")}};
    return names.value(code, code);
}

} // namespace

QString PlainCents(qint64 cents) {
    const bool negative = cents < 0;
    const quint64 magnitude = negative ? -static_cast<quint64>(cents) : cents;
    return QStringLiteral("%1%2,%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

qint64 FormBase(qint64 cents) {
    return cents / 100 * 100; // C++ division truncates toward zero
}

UmsatzsteuerVorschau::UmsatzsteuerVorschau(const Books& books, QDate from, QDate to)
    : m_books(books), m_from(from), m_to(to) {}

void UmsatzsteuerVorschau::Add(const BatchBooking& booking) {
    if (booking.bookingDate < m_from || booking.bookingDate > m_to)
        return;
    for (const BatchLine& line : booking.lines)
        AddLines(line.account, line.tax, line.amountCents, 1);
}

void UmsatzsteuerVorschau::AddLines(qint32 accountNumber, const LineTax& lineTax,
                                    qint64 amountCents, qint64 count) {
    const Account* account = m_books.FindAccount(accountNumber);
    if (!account)
        return;
    switch (account->taxKind) {
    case TaxKind::None:
        if (account->automaticFunction != 0 && !m_withoutKind.contains(account->number))
            m_withoutKind.append(account->number);
        break;
    case TaxKind::IntraEu:
        m_intraEu += amountCents * count;
        break;
    case TaxKind::Export:
        m_export += amountCents * count;
        break;
    case TaxKind::NotTaxable:
        m_notTaxable += amountCents * count;
        break;
    default:
        AddTaxed(*account, lineTax, amountCents, count);
        break;
    }
}

// Each line's VAT is rounded on its own: the split of one line, times the
// number of equal lines.
void UmsatzsteuerVorschau::AddTaxed(const Account& account, const LineTax& lineTax,
                                    qint64 amountCents, qint64 count) {
    const auto split = [&](qint64 cents) { return SplitByTax(m_books, &account, lineTax, cents); };
    if (account.taxKind == TaxKind::OutputVat) {
        const TaxSplit line = split(amountCents);
        Steuer& steuer = account.presetTaxRate == 19  ? m_19
                         : account.presetTaxRate == 7 ? m_7
                                                      : m_otherRates[account.presetTaxRate];
        steuer.base += line.netCents * count;
        steuer.tax += line.taxes.value(0).cents * count;
    } else if (account.taxKind == TaxKind::InputVat) {
        // A fee is a negative line; the VAT to deduct counts positive.
        m_input += split(-amountCents).taxes.value(0).cents * count;
    } else if (IsReverseCharge(account.taxKind)) {
        const TaxSplit line = split(-amountCents);
        const qint64 tax = line.taxes.value(0).cents * count;
        Steuer& steuer = account.taxKind == TaxKind::ReverseChargeEu ? m_13bEu : m_13bOther;
        steuer.base += line.netCents * count;
        steuer.tax += tax;
        m_input13b += tax;
    } else if (account.taxKind == TaxKind::Oss) {
        const TaxSplit line = split(amountCents);
        if (line.taxes.isEmpty())
            return;
        Oss& oss = m_oss[{line.country, line.rateHundredths}];
        oss.base += line.netCents * count;
        oss.tax += line.taxes.constFirst().cents * count;
        // Taxable in the country of destination, not in Germany.
        m_notTaxable += line.netCents * count;
    }
}

// Section A to E: sales and § 13b; bases in whole euros on the form, the
// tax of 81 and 86 computed by the form, 36, 47 and 85 entered as booked.
QList<VoranmeldungsZeile> UmsatzsteuerVorschau::Umsaetze() const {
    const auto base = [](const QString& kz, const QString& text, qint64 cents) {
        return VoranmeldungsZeile{kz, text, FormBase(cents), cents};
    };
    const auto tax = [](const QString& kz, const QString& text, qint64 cents) {
        return VoranmeldungsZeile{kz, text, cents, cents};
    };
    QList<VoranmeldungsZeile> zeilen = {
        base(QStringLiteral("81"), QStringLiteral("Steuerpflichtige Umsätze zu 19 %"), m_19.base),
        {QStringLiteral("81-Steuer"), QStringLiteral("Steuer zu 19 %"),
         FormBase(m_19.base) * 19 / 100, m_19.tax},
        base(QStringLiteral("86"), QStringLiteral("Steuerpflichtige Umsätze zu 7 %"), m_7.base),
        {QStringLiteral("86-Steuer"), QStringLiteral("Steuer zu 7 %"), FormBase(m_7.base) * 7 / 100,
         m_7.tax}};
    for (auto it = m_otherRates.cbegin(); it != m_otherRates.cend(); ++it) {
        zeilen << base(QStringLiteral("35"),
                       QStringLiteral("Steuerpflichtige Umsätze zu %1 %").arg(it.key()),
                       it.value().base)
               << tax(QStringLiteral("36"), QStringLiteral("Steuer zu %1 %").arg(it.key()),
                      it.value().tax);
    }
    zeilen << base(QStringLiteral("41"),
                   QStringLiteral("Innergemeinschaftliche Lieferungen an Abnehmer mit USt-IdNr."),
                   m_intraEu)
           << base(QStringLiteral("43"),
                   QStringLiteral("Weitere steuerfreie Umsätze mit Vorsteuerabzug "
                                  "(Ausfuhrlieferungen)"),
                   m_export)
           << base(QStringLiteral("46"),
                   QStringLiteral("Sonstige Leistungen nach § 13b Abs. 1 UStG (Unternehmer im "
                                  "übrigen Gemeinschaftsgebiet)"),
                   m_13bEu.base)
           << tax(QStringLiteral("47"), QStringLiteral("Steuer zu Kennzahl 46"), m_13bEu.tax)
           << base(QStringLiteral("84"),
                   QStringLiteral("Andere Leistungen (§ 13b Abs. 2 Nr. 1, 2, 4 bis 12 UStG)"),
                   m_13bOther.base)
           << tax(QStringLiteral("85"), QStringLiteral("Steuer zu Kennzahl 84"), m_13bOther.tax)
           << base(QStringLiteral("45"),
                   QStringLiteral("Übrige nicht steuerbare Umsätze (Leistungsort nicht im "
                                  "Inland, OSS-Umsätze)"),
                   m_notTaxable);
    return zeilen;
}

// Section F and the result: input VAT as booked, 83 from the form's tax.
QList<VoranmeldungsZeile> UmsatzsteuerVorschau::Vorsteuer(qint64 formTax, qint64 bookedTax) const {
    const qint64 input = m_input + m_input13b;
    return {{QStringLiteral("66"), QStringLiteral("Vorsteuer aus Rechnungen anderer Unternehmer"),
             m_input, m_input},
            {QStringLiteral("67"),
             QStringLiteral("Vorsteuer aus Leistungen im Sinne des § 13b UStG"), m_input13b,
             m_input13b},
            {QStringLiteral("83"),
             QStringLiteral("Verbleibende Umsatzsteuer-Vorauszahlung (Überschuss: negativ)"),
             formTax - input, bookedTax - input}};
}

QList<VoranmeldungsZeile> UmsatzsteuerVorschau::Zeilen() const {
    QList<VoranmeldungsZeile> zeilen = Umsaetze();
    // The tax of line 37: 81 and 86 as the form computes them, the rest as
    // entered.
    qint64 formTax = 0;
    qint64 bookedTax = 0;
    for (const VoranmeldungsZeile& zeile : zeilen) {
        if (zeile.kennzahl.endsWith(QLatin1String("-Steuer")) || zeile.kennzahl == u"36" ||
            zeile.kennzahl == u"47" || zeile.kennzahl == u"85") {
            formTax += zeile.formular;
            bookedTax += zeile.gebucht;
        }
    }
    return zeilen + Vorsteuer(formTax, bookedTax);
}

QList<OssZeile> UmsatzsteuerVorschau::OssZeilen() const {
    QList<OssZeile> zeilen;
    for (auto it = m_oss.cbegin(); it != m_oss.cend(); ++it) {
        const QString rate = FormatRate(it.key().second);
        const QString key = QStringLiteral("OSS-%1-%2").arg(it.key().first, rate);
        const QString place = QStringLiteral("%1 %2 %").arg(CountryName(it.key().first), rate);
        zeilen.append(
            {key, QStringLiteral("OSS %1: Bemessungsgrundlage").arg(place), it.value().base});
        zeilen.append({key + QStringLiteral("-Steuer"), QStringLiteral("OSS %1: Steuer").arg(place),
                       it.value().tax});
    }
    return zeilen;
}

QString UmsatzsteuerVorschau::Csv() const {
    const auto line = [](const QString& key, const QString& text, qint64 cents) {
        return QStringLiteral("%1;%2;%3\n").arg(key, text, PlainCents(cents));
    };
    const QList<VoranmeldungsZeile> zeilen = Zeilen();
    QString csv = QStringLiteral("Kennzahl;Bezeichnung;Betrag\n");
    for (const VoranmeldungsZeile& zeile : zeilen)
        csv += line(zeile.kennzahl, zeile.bezeichnung, zeile.formular);
    for (const VoranmeldungsZeile& zeile : zeilen)
        csv += line(zeile.kennzahl + QStringLiteral("-gebucht"),
                    zeile.bezeichnung + QStringLiteral(" (gebucht)"), zeile.gebucht);
    for (const VoranmeldungsZeile& zeile : zeilen) {
        if (zeile.kennzahl == u"81-Steuer" || zeile.kennzahl == u"86-Steuer" ||
            zeile.kennzahl == u"83")
            csv += line(zeile.kennzahl + QStringLiteral("-Differenz"),
                        zeile.bezeichnung + QStringLiteral(": gebucht minus Formular"),
                        zeile.gebucht - zeile.formular);
    }
    for (const OssZeile& oss : OssZeilen())
        csv += line(oss.kennzahl, oss.bezeichnung, oss.cents);
    return csv;
}

QString UmsatzsteuerVorschau::Table() const {
    const auto row = [](const QString& key, const QString& text, const QString& form,
                        const QString& booked) {
        return QStringLiteral("%1  %2  %3  %4\n")
            .arg(key.leftJustified(18), text.leftJustified(78), form.rightJustified(14),
                 booked.rightJustified(14));
    };
    QString table =
        QStringLiteral("Umsatzsteuer-Voranmeldung (Vorschau), Buchungsdatum %1 bis %2\n\n")
            .arg(m_from.toString(QStringLiteral("dd.MM.yyyy")),
                 m_to.toString(QStringLiteral("dd.MM.yyyy")));
    table += row(QStringLiteral("Kennzahl"), QStringLiteral("Bezeichnung"),
                 QStringLiteral("Formular"), QStringLiteral("Gebucht"));
    const QList<VoranmeldungsZeile> zeilen = Zeilen();
    for (const VoranmeldungsZeile& zeile : zeilen)
        table += row(zeile.kennzahl, zeile.bezeichnung, FormatCents(zeile.formular),
                     FormatCents(zeile.gebucht));
    table += QStringLiteral(
        "\nFormular: die Bemessungsgrundlagen in vollen Euro (Cent abgeschnitten), die Steuer\n"
        "zu 81 und 86 daraus berechnet, wie das Formular sie rechnet; die übrigen Steuer-\n"
        "beträge auf den Cent. Gebucht: die Beträge der Buchungen auf den Cent, jede Zeile\n"
        "für sich gerundet, wie das Journal (hledger) sie zeigt.\n\n"
        "Gebuchte Umsatzsteuer je Steuersatz und ihre Differenz zur Steuer des Formulars:\n");
    for (const VoranmeldungsZeile& zeile : zeilen) {
        if (zeile.kennzahl != u"81-Steuer" && zeile.kennzahl != u"86-Steuer")
            continue;
        table += row(QString(), zeile.bezeichnung + QStringLiteral(": gebucht minus Formular"),
                     QString(), FormatCents(zeile.gebucht - zeile.formular));
    }
    const QList<OssZeile> oss = OssZeilen();
    if (!oss.isEmpty())
        table += QStringLiteral("\nOne-Stop-Shop (im Ausland geschuldete Umsatzsteuer, nicht "
                                "Teil der Voranmeldung):\n");
    for (const OssZeile& zeile : oss)
        table += row(zeile.kennzahl, zeile.bezeichnung, QString(), FormatCents(zeile.cents));
    return table;
}

} // namespace fibulon

#include "settlement/zeilen_regeln.h"

#include "settlement/amazon_namen.h"
#include "settlement/zeilen_regeln_leser.h"

namespace {

bool IstAscii(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Amazon's names are ASCII and compared fast as such; a name a user wrote
// with other characters is compared by Qt's case folding.
bool Vergleiche(CZeilenBedingung::Vergleich vergleich, QStringView text, const QString& name,
                bool ascii) {
    if (vergleich == CZeilenBedingung::Vergleich::Ist)
        return ascii ? amazonnamen::Gleich(text, QStringView(name))
                     : text.compare(name, Qt::CaseInsensitive) == 0;
    return ascii ? amazonnamen::Enthaelt(text, QStringView(name))
                 : text.contains(name, Qt::CaseInsensitive);
}

// The shipped rules without their comments: what applies when the file beside
// the program is missing or broken. A test holds the two alike.
constexpr char kStandardRegeln[] = R"(
[Zeilenart]
Bestellung wenn transaction-type ist "Order"
Erstattung wenn transaction-type ist "Refund"
Rückbelastung wenn transaction-type ist "Chargeback Refund"
A-bis-z-Garantie wenn transaction-type ist "A-to-z Guarantee Claim"
Liquidation wenn transaction-type ist "Liquidations"
Einbehalt wenn amount-description enthält "Reserve"
Werbekosten wenn eine Spalte enthält "Advertising"
Werbekosten wenn amount-description ist "TransactionTotalAmount"
Gebühr wenn eine Spalte enthält "INCORRECT_FEES"
Amazon-Erstattung wenn eine Spalte enthält "Reimbursement"
Amazon-Erstattung wenn eine Spalte enthält "SAFE-T"
Amazon-Erstattung wenn eine Spalte enthält "WAREHOUSE_DAMAGE"
Amazon-Erstattung wenn eine Spalte enthält "WAREHOUSE_LOST"
Amazon-Erstattung wenn eine Spalte enthält "MISSING_FROM_INBOUND"
Amazon-Erstattung wenn eine Spalte enthält "COMPENSATED_CLAWBACK"
Amazon-Erstattung wenn eine Spalte enthält "FREE_REPLACEMENT_REFUND"
Amazon-Erstattung wenn eine Spalte enthält "CS_ERROR"
Gebühr wenn eine Spalte enthält "Fee"
Gebühr wenn eine Spalte enthält "Storage"
Gebühr wenn eine Spalte enthält "Subscription"
Gebühr wenn eine Spalte enthält "Removal"
Gebühr wenn eine Spalte enthält "Disposal"
Gebühr wenn eine Spalte enthält "Inbound"
Gebühr wenn eine Spalte enthält "Commission"
Gebühr wenn eine Spalte enthält "Vine"
Gebühr wenn eine Spalte enthält "Label"
[Artikelteil]
Versand wenn amount-type ist "ItemPrice" und amount-description enthält "Shipping"
Versand wenn amount-type ist "Promotion" und amount-description enthält "Shipping"
Versand wenn amount-type ist "ItemWithheldTax" und amount-description enthält "Shipping"
Preis wenn amount-type ist "ItemPrice"
Preis wenn amount-type ist "Promotion"
Preis wenn amount-type ist "ItemWithheldTax"
[Liquidationsteil]
Gebühr wenn amount-type enthält "Fee"
Gebühr wenn amount-description enthält "Fee"
[Umsatzsteuer]
Einbehalten wenn amount-type ist "ItemWithheldTax"
Steuer wenn amount-type ist "ItemPrice" und amount-description enthält "Tax"
Steuer wenn amount-type ist "Promotion" und amount-description enthält "Tax"
Netto wenn amount-type ist "ItemPrice"
Netto wenn amount-type ist "Promotion"
)";

} // namespace

CZeilenBedingung CZeilenBedingung::Aus(Spalte spalte, Vergleich vergleich, QString name) {
    CZeilenBedingung bedingung;
    bedingung.m_spalte = spalte;
    bedingung.m_vergleich = vergleich;
    bedingung.m_bAscii = IstAscii(name);
    bedingung.m_strName = std::move(name);
    return bedingung;
}

bool CZeilenBedingung::Gilt(QStringView transaktionsart, QStringView betragsart,
                            QStringView beschreibung) const {
    switch (m_spalte) {
    case Spalte::Transaktionsart:
        return Vergleiche(m_vergleich, transaktionsart, m_strName, m_bAscii);
    case Spalte::Betragsart:
        return Vergleiche(m_vergleich, betragsart, m_strName, m_bAscii);
    case Spalte::Beschreibung:
        return Vergleiche(m_vergleich, beschreibung, m_strName, m_bAscii);
    case Spalte::Eine:
        break;
    }
    return Vergleiche(m_vergleich, transaktionsart, m_strName, m_bAscii) ||
           Vergleiche(m_vergleich, betragsart, m_strName, m_bAscii) ||
           Vergleiche(m_vergleich, beschreibung, m_strName, m_bAscii);
}

int CZeilenRegeln::Antwort(Abschnitt abschnitt, QStringView transaktionsart, QStringView betragsart,
                           QStringView beschreibung) const {
    for (const CZeilenRegel& regel : Regeln(abschnitt)) {
        bool gilt = true;
        for (const CZeilenBedingung& bedingung : regel.m_arrBedingungen)
            if (!(gilt = bedingung.Gilt(transaktionsart, betragsart, beschreibung)))
                break;
        if (gilt)
            return regel.m_nAntwort;
    }
    return -1;
}

CZeilenart CZeilenRegeln::Zeilenart(QStringView transaktionsart, QStringView betragsart,
                                    QStringView beschreibung) const {
    const int antwort = Antwort(Abschnitt::Zeilenart, transaktionsart, betragsart, beschreibung);
    return antwort < 0 ? CZeilenart::Klaerung : static_cast<CZeilenart>(antwort);
}

CArtikelteil CZeilenRegeln::Artikelteil(CZeilenart art, QStringView transaktionsart,
                                        QStringView betragsart, QStringView beschreibung) const {
    // Liquidations come without price rows: what is no fee is their proceeds.
    if (art == CZeilenart::Liquidation) {
        const int antwort =
            Antwort(Abschnitt::Liquidationsteil, transaktionsart, betragsart, beschreibung);
        return antwort < 0 ? CArtikelteil::Preis : static_cast<CArtikelteil>(antwort);
    }
    // Whatever else Amazon charges on an item is a fee.
    const int antwort = Antwort(Abschnitt::Artikelteil, transaktionsart, betragsart, beschreibung);
    return antwort < 0 ? CArtikelteil::Gebuehr : static_cast<CArtikelteil>(antwort);
}

CSteueranteil CZeilenRegeln::Steueranteil(QStringView transaktionsart, QStringView betragsart,
                                          QStringView beschreibung) const {
    const int antwort = Antwort(Abschnitt::Umsatzsteuer, transaktionsart, betragsart, beschreibung);
    return antwort < 0 ? CSteueranteil::Keiner : static_cast<CSteueranteil>(antwort);
}

void CZeilenRegeln::Anhaengen(Abschnitt abschnitt, CZeilenRegel regel) {
    m_regeln[static_cast<std::size_t>(abschnitt)].append(std::move(regel));
}

qsizetype CZeilenRegeln::Anzahl() const {
    qsizetype anzahl = 0;
    for (const QList<CZeilenRegel>& regeln : m_regeln)
        anzahl += regeln.size();
    return anzahl;
}

const CZeilenRegeln& CZeilenRegeln::Standard() {
    static const CZeilenRegeln standard =
        CZeilenRegelnLeser::Lesen(QByteArray(kStandardRegeln)).m_regeln;
    return standard;
}

#include "settlement/import_hinweise.h"

#include "settlement/import_konten_vorgabe.h"

#include <QStringList>

namespace {

QString Monate(const QList<QDate>& monate) {
    if (monate.isEmpty())
        return QStringLiteral("ohne Monat");
    QStringList texte;
    for (const QDate& monat : monate)
        texte << monat.toString(QStringLiteral("MM.yyyy"));
    return texte.join(QStringLiteral(", "));
}

// What the VAT report did, always when one was given: how many items it
// decided, changed and lacks, and which of its rows it passed over.
QString Berichtsergebnis(const CAbrechnungsUebernahme& u) {
    const CUStZaehler& z = u.m_ustZaehler;
    QString text = QStringLiteral("Umsatzsteuerbericht %1: %2 Artikel zugeordnet, %3 anders als "
                                  "aus der Abrechnung, %4 fehlen")
                       .arg(Monate(u.m_arrUStBerichtMonate))
                       .arg(z.m_nZugeordnet)
                       .arg(z.m_nAbweichend)
                       .arg(z.m_nOhneEintrag);
    if (z.m_nMehrdeutig > 0)
        text += QStringLiteral(", %1 nicht eindeutig").arg(z.m_nMehrdeutig);
    text += u'.';
    QStringList uebergangen;
    if (u.m_nUStBerichtUmlagerungen > 0)
        uebergangen << QStringLiteral("%1 Umlagerung(en) zwischen Amazons Lagern (FC_TRANSFER)")
                           .arg(u.m_nUStBerichtUmlagerungen);
    if (u.m_nUStBerichtRuecksendungen > 0)
        uebergangen << QStringLiteral("%1 Rücksendung(en) von Ware (RETURN)")
                           .arg(u.m_nUStBerichtRuecksendungen);
    const int andere =
        u.m_nUStBerichtUebergangen - u.m_nUStBerichtUmlagerungen - u.m_nUStBerichtRuecksendungen;
    if (andere > 0)
        uebergangen << QStringLiteral("%1 Zeile(n) anderer Art").arg(andere);
    if (!uebergangen.isEmpty())
        text += QStringLiteral(" Nicht gebucht (ohne Geldbetrag für die Abrechnung): %1.")
                    .arg(uebergangen.join(QStringLiteral(", ")));
    return text;
}

// What the VAT treatment of the items leaves for the user to check.
QStringList UStHinweise(const CAbrechnungsUebernahme& u) {
    QStringList hinweise;
    const CUStZaehler& z = u.m_ustZaehler;
    if (u.m_bMitUStBericht)
        hinweise << Berichtsergebnis(u);
    if (z.m_nEinbehaltenEU > 0)
        hinweise << QStringLiteral(
                        "Achtung: Bei %1 Artikel(n) hat Amazon auf einem EU-Marktplatz die "
                        "Umsatzsteuer einbehalten. Das tut Amazon nur für Verkäufer, die nicht in "
                        "der EU ansässig sind. Saldino geht bei der Umsatzsteuer von einem in "
                        "Deutschland ansässigen Verkäufer aus; bitte prüfen Sie die "
                        "Steuereinstellungen Ihres Verkäuferkontos und diese Artikel (Spalte "
                        "\"USt\": \"Amazon\") mit Ihrer Steuerberatung.")
                        .arg(z.m_nEinbehaltenEU);
    if (z.m_nLokal > 0)
        hinweise << QStringLiteral(
                        "%1 Artikel wurden aus einem Lager im Land des Käufers außerhalb "
                        "Deutschlands versandt (Spalte \"USt\": \"lokal\"). Sie sind dort "
                        "steuerbar, gehören in die Umsatzsteuererklärung jenes Landes, nicht in "
                        "die OSS-Meldung, und stehen auf dem Erlöskonto für im Ausland steuerbare "
                        "Umsätze.")
                        .arg(z.m_nLokal);
    if (z.m_nIGOhneUStId > 0)
        hinweise << QStringLiteral(
                        "Achtung: %1 Artikel werden als steuerfreie innergemeinschaftliche "
                        "Lieferung gebucht, aber der Umsatzsteuerbericht nennt keine brauchbare "
                        "USt-IdNr. des Käufers. Ohne sie kann die Lieferung nicht in die "
                        "Zusammenfassende Meldung, und die Steuerbefreiung ist gefährdet; bitte "
                        "die USt-IdNr. dieser Käufer prüfen (Spalte \"USt\": \"IG\").")
                        .arg(z.m_nIGOhneUStId);
    if (u.m_bMitUStBericht && !u.m_bUStBerichtPasst)
        hinweise << QStringLiteral(
            "Der Umsatzsteuer-Transaktionsbericht umfasst nicht den ganzen Zeitraum "
            "der Abrechnung. Für Artikel außerhalb seiner Monate gelten die Angaben "
            "der Abrechnung.");
    if (z.m_nOhneEintrag > 0)
        hinweise << QStringLiteral(
                        "%1 Artikel der Abrechnung stehen nicht im Umsatzsteuer-"
                        "Transaktionsbericht; für sie gelten die Angaben der Abrechnung.")
                        .arg(z.m_nOhneEintrag);
    if (z.m_nMehrdeutig > 0)
        hinweise << QStringLiteral(
                        "%1 Artikel lassen sich im Umsatzsteuer-Transaktionsbericht nicht "
                        "eindeutig finden; für sie gelten die Angaben der Abrechnung.")
                        .arg(z.m_nMehrdeutig);
    if (z.m_nAbweichend > 0)
        hinweise << QStringLiteral(
                        "Bei %1 Artikel(n) weicht der Umsatzsteuer-Transaktionsbericht von den "
                        "Steuerzeilen der Abrechnung ab; gebucht wird nach dem Bericht.")
                        .arg(z.m_nAbweichend);
    if (z.m_nUnklar > 0)
        hinweise << QStringLiteral(
                        "Bei %1 Artikel(n) ist die umsatzsteuerliche Behandlung unklar (Spalte "
                        "\"USt\": \"?\"). Sie stehen auf dem Erlöskonto für 19 % und sollten "
                        "geprüft werden.")
                        .arg(z.m_nUnklar);
    return hinweise;
}

} // namespace

QDate CImportHinweise::Buchungsdatum(const CAbrechnungsUebernahme& u) {
    return u.m_dateEinzahlung.isValid() ? u.m_dateEinzahlung : u.m_dateEnde;
}

QString CImportHinweise::Text(const CAbrechnungsUebernahme& u,
                              const CAmazonEinstellungen& einstellungen) {
    QStringList hinweise;
    if (!u.m_dateEinzahlung.isValid())
        hinweise
            << (u.m_dateEnde.isValid()
                    ? QStringLiteral("Die Abrechnung nennt kein Auszahlungsdatum ('deposit-date'). "
                                     "Als Buchungsdatum ist ihr Enddatum %1 eingetragen; bitte "
                                     "prüfen Sie es.")
                          .arg(u.m_dateEnde.toString(QStringLiteral("dd.MM.yyyy")))
                    : QStringLiteral(
                          "Die Abrechnung nennt weder ein Auszahlungsdatum ('deposit-date') "
                          "noch ein Enddatum. Bitte tragen Sie das Buchungsdatum selbst ein."));
    if (u.m_nKlaerungsZeilen > 0)
        hinweise
            << QStringLiteral(
                   "%1 Zeile(n) der Abrechnung kann Saldino keiner Buchungsart zuordnen. "
                   "Sie stehen einzeln mit ihrer Beschreibung auf dem Klärungskonto %2 "
                   "und sollten dort geprüft und umgebucht werden.")
                   .arg(u.m_nKlaerungsZeilen)
                   .arg(CImportKontenVorgabe::Aus(einstellungen, QString()).m_strKlaerungskonto);
    hinweise << UStHinweise(u);
    if (hinweise.isEmpty())
        return QString();
    return QStringLiteral("Die Amazon-Abrechnung %1 wurde eingelesen.\n\n%2")
        .arg(u.m_strAbrechnungsId, hinweise.join(QStringLiteral("\n\n")));
}

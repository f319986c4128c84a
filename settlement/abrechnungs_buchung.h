#pragma once

#include "posting/buchungs_register.h"
#include "settings/amazon_einstellungen.h"
#include "settlement/abrechnungs_uebernahme.h"
#include "settlement/abrechnungs_zuordnung.h"
#include "settlement/gebuchte_abrechnungen.h"
#include "settlement/monatsteilung.h"

#include <QDate>
#include <QString>

#include <optional>

// The register policy of imported settlements: the register of posted
// settlements is asked before a settlement is read in (posted before?) and
// before it is posted, and each posting is recorded in it afterwards. It
// decides and words the questions and reports; the dialog and the poster
// only pass them on, so every path that imports or posts a settlement
// follows the same policy.
class CAbrechnungsBuchung : public CBuchungsRegister {
public:
    // The register in its standard place, looked up at each use.
    CAbrechnungsBuchung() = default;
    // registerPfad: the register file; empty keeps no register (no data folder).
    explicit CAbrechnungsBuchung(QString registerPfad);

    // The question to ask before the settlement is read in again, empty when
    // it was never posted. Its default answer is "Nein". For a settlement
    // split by month of which only some parts are in the books, it names
    // them and offers to read it in for the rest.
    QString FrageVorDemEinlesen(const QString& abrechnungsId);
    // The question to ask before it is posted, on every path to the posting
    // (a second window, a restored draft, a re-import answered "Ja"): empty
    // when it was never posted. Its default answer is "Nein".
    // For a settlement split into teile parts, a part still missing is
    // posted without a question; only when every part is in the books it
    // asks, and "Ja" then posts them all again.
    QString FrageVorDemBuchen(const QString& abrechnungsId, qsizetype teile = 1) override;

    // The question to ask before an imported settlement replaces the
    // vorhanden sales of the list. Its default answer is "Nein".
    static QString FrageVorDemErsetzen(qsizetype vorhanden, const QString& abrechnungsId);

    // Records a posted settlement. Empty when it was recorded, else the
    // message that says it could not be.
    QString Eintragen(const QString& abrechnungsId, const QDate& gebucht, const QString& belegkreis,
                      qint32 belegnummer, const QDate& buchungsdatum,
                      const QString& teil = QString()) override;

    // The parts of a settlement split by month that are in the books
    // already, by their number (from 1).
    QList<int> GebuchteTeile(const QString& abrechnungsId, int teile) override;

    // Every posting of the settlement the register holds, in the order
    // they were entered.
    QList<CGebuchteAbrechnung> Buchungen(const QString& abrechnungsId) {
        return Register().Alle(abrechnungsId);
    }

    // Lines of the register that cannot be read (set aside, the rest
    // counts), or a register that cannot be read at all, reported once per
    // run: the message to show now, or empty when there is nothing (new).
    QString RegisterMeldung() override;
    // The register cannot be read (permissions, no register at all): the
    // message naming the file and the reason, each time; else empty.
    QString Lesefehler() override;

private:
    // The register as the file holds it now: another program may have
    // written it since the last look.
    CGebuchteAbrechnungen Register();
    // The same for the register's entries of one settlement, read once per question.
    static QList<int> GebuchteTeile(const QList<CGebuchteAbrechnung>& eintraege, int teile);
    // Where and when each earlier posting of the settlement was booked, one per line.
    static QString FruehereBuchungen(const QList<CGebuchteAbrechnung>& eintraege);
    // How many parts the settlement was split into when its parts in the
    // register do not make it whole; 0 when it is whole or was never split.
    static int TeileOhneAlle(const QList<CGebuchteAbrechnung>& eintraege);

    QString RegisterPfad() const;
    QString LesefehlerText() const;

    std::optional<QString> m_strRegisterPfad;
    // As the last look at the file found it.
    QString m_strLesefehler;
    QString m_strBeiseite;
    QString m_strGemeldet; // what was reported last
};

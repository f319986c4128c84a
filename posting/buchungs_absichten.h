#pragma once

#include "posting/buchungsplan.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// One booking Saldino was about to hand to the host: written before the call,
// so that after any break (a lost answer, a crash of either program) it is
// known which booking may stand in the batch unconfirmed.
struct CBuchungsAbsicht {
    QString m_strKennung;       // unique in the file: closes the intent
    QString m_strAbrechnungsId; // empty for a typed list
    int m_nTeil = 1;
    int m_nTeile = 1;
    QString m_strBelegkreis;
    qint32 m_nBelegnummer = 0;
    QDate m_dateBuchungsdatum;
    CCentBetrag m_betrag; // the booking's amount on its money account
    QDate m_dateVorgemerkt;

    // The same part of the same payout: settlement, part, date and amount.
    // The number is not compared: a repeat gets a new one.
    bool GleicherTeil(const CPlanBuchung& buchung) const;
    bool operator==(const CBuchungsAbsicht&) const = default;
};

// The intents of Saldino's postings, one small line file beside the register
// of posted settlements. Each intent is appended and synced before the
// booking goes to the host, and closed by a line of its own once the host's
// answer is clear (taken, or refused for certain) or the user has said where
// it stands. An intent that is still open after a restart is a booking that
// was not confirmed: the next attempt at that part asks first.
//
// Format: the line "Saldino: Buchungsabsichten 1", then lines of
// tab-separated fields:
//   offen <Kennung> <settlement-id> <k/n> <circle> <number> <date yyyy-MM-dd> <cents> <day
//   yyyy-MM-dd> erledigt <Kennung> <how: gebucht | abgelehnt | im-stapel | ersetzt>
// A line cut short at the end (a crash while appending) is ignored; the
// next append starts on a line of its own. Once no intent is open the file
// is cut back to its first line.
class CBuchungsAbsichten {
public:
    // The file in Saldino's data folder, looked up at each use.
    CBuchungsAbsichten() = default;
    // pfad: the file; empty keeps no record (no data folder known).
    explicit CBuchungsAbsichten(QString pfad);

    // <data home>/saldino/buchungsabsichten.txt, empty when unknown.
    static QString StandardPfad();
    QString Pfad() const;

    // The open intents as the file holds them now; nothing when the file
    // cannot be read (Fehler() says why).
    std::optional<QList<CBuchungsAbsicht>> Offene();
    // The open intent of the booking's part, if any; nothing as above.
    std::optional<std::optional<CBuchungsAbsicht>> OffeneFuer(const CPlanBuchung& buchung);

    // Records the booking as about to be posted, written and synced, and
    // closes any open intent of the same part (the user decided it, or the
    // host refused its number). The new intent's Kennung, or empty when it
    // could not be recorded (Fehler()).
    QString Vormerken(const CPlanBuchung& buchung);
    // Closes the intent; wie: "gebucht", "abgelehnt", "im-stapel".
    bool Schliessen(const QString& kennung, const QString& wie);

    // Why the last read or write failed, in German, naming the file.
    const QString& Fehler() const { return m_strFehler; }

    // The file's lines, both ways (for tests and the fuzz target).
    static std::optional<QList<CBuchungsAbsicht>> OffeneAus(const QByteArray& bytes);
    static QByteArray Zeile(const CBuchungsAbsicht& absicht);

private:
    bool Anhaengen(const QByteArray& zeilen);
    std::optional<QByteArray> Lesen();
    void Kuerzen();
    QString NeueKennung() const;

    std::optional<QString> m_strPfad;
    QString m_strFehler;
};

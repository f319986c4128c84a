#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// Where a settlement was booked.
struct CGebuchteAbrechnung {
    QString m_strAbrechnungsId; // settlement-id
    QDate m_dateGebucht;        // the day of the posting
    QString m_strBelegkreis;    // document circle, empty when none was chosen
    qint32 m_nBelegnummer = 0;  // document number
    QDate m_dateBuchungsdatum;  // the booking's date; invalid in entries of format 1
    QString m_strTeil;          // "k/n" for part k of a settlement booked in n parts, else empty
    bool operator==(const CGebuchteAbrechnung&) const = default;

    // k and n of m_strTeil; 0 for both when it is empty or not of that form.
    int Teil() const;
    int Teile() const;
};

// The register of posted settlements: one small text file that survives
// restarts, so that the same settlement is not booked twice without the
// user knowing. Every posting is kept, a settlement posted twice has two
// entries. The file is written whole to a temporary file and renamed, so it
// holds either the old list or the new one, and under a lock file beside
// it, read afresh inside the lock: two programs adding at once each keep
// the other's entry.
//
// Format: a first line naming the format, then one posting per line with
// settlement-id, date of entry (yyyy-MM-dd), document circle, number,
// booking date (yyyy-MM-dd) and part separated by tabs; format 1 had only
// the first four and is still read. Anything else makes the file damaged:
// it then counts as empty and is kept beside the new one (".beschädigt")
// when the list is written again.
class CGebuchteAbrechnungen {
public:
    enum class Zustand {
        Gelesen,     // read, or there was no file yet
        Beschaedigt, // there, but not readable as a register: counts as empty
    };

    explicit CGebuchteAbrechnungen(QString path);

    // The register's place in Saldino's data folder; empty when the folder
    // cannot be determined. Writing makes the folder.
    static QString StandardPfad();
    // Where versions before that kept it; empty as above.
    static QString FruehererPfad();

    // Takes the register at frueherPfad over into pfad, so that a settlement
    // posted before stays guarded. With no register at pfad yet the file is
    // moved as it is (a damaged one too: it is then reported at its new
    // place); else both lists are merged into pfad (an entry at pfad wins
    // over the former one of the same settlement) and the former file is
    // removed once the merged list is written. Where either file is damaged
    // or the merged list cannot be written, both are left as they are.
    // Nothing is ever lost; true when nothing is left at frueherPfad.
    static bool Uebernehmen(const QString& frueherPfad, const QString& pfad);

    Zustand Laden();
    // The latest posting of the settlement.
    std::optional<CGebuchteAbrechnung> Suchen(const QString& abrechnungsId) const;
    // Every posting of the settlement, in the order they were entered.
    QList<CGebuchteAbrechnung> Alle(const QString& abrechnungsId) const;
    // Adds the posting to the file as it is now and writes it. False when
    // the file could not be locked or written; the list in memory has the
    // entry either way.
    bool Eintragen(const CGebuchteAbrechnung& abrechnung);

    // The file's contents, both ways: Lesen gives nothing when the bytes are
    // no register; Text expects entries without tabs or line feeds, as
    // Eintragen makes them.
    static std::optional<QList<CGebuchteAbrechnung>> Lesen(const QByteArray& bytes);
    static QByteArray Text(const QList<CGebuchteAbrechnung>& eintraege);

    const QString& Pfad() const { return m_strPfad; }
    const QList<CGebuchteAbrechnung>& Eintraege() const { return m_arrEintraege; }

private:
    bool Schreiben();

    QString m_strPfad;
    QList<CGebuchteAbrechnung> m_arrEintraege;
    bool m_bBeschaedigt = false;
};

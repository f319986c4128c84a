#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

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
// entries. Each posting is appended as one line, written and synced, under
// a lock file beside the register: two programs adding at once each keep
// the other's entry, and the file is never written anew.
//
// Format: a first line naming the format, then one posting per line with
// settlement-id, date of entry (yyyy-MM-dd), document circle, number,
// booking date (yyyy-MM-dd) and part separated by tabs; format 1 had only
// the first four and is still read (and appended to in format 2).
//
// What cannot be read is set aside, and every line that can still counts:
// a last line cut short (a crash while appending) is moved to a file
// beside the register (".unvollständig") at the next append, a line that
// cannot be read elsewhere is passed over and left where it is. A file
// that cannot be opened, or that is no register at all, is unreadable: it
// is never written to, renamed or replaced.
class CGebuchteAbrechnungen {
public:
    enum class Zustand {
        Gelesen,  // read (lines set aside are in Uebergangen), or no file yet
        Unlesbar, // cannot be opened or is no register: Fehler() says why
    };

    // The file's lines as read: the entries, the lines that could not be
    // read ("Zeile 7: …") and a last line cut short.
    struct Inhalt {
        QList<CGebuchteAbrechnung> m_arrEintraege;
        QStringList m_arrUebergangen;
        QByteArray m_bytesAbgeschnitten;
    };

    explicit CGebuchteAbrechnungen(QString path);

    // The register's place in Saldino's data folder; empty when the folder
    // cannot be determined. Writing makes the folder.
    static QString StandardPfad();
    // Where versions before that kept it; empty as above.
    static QString FruehererPfad();

    // Takes the register at frueherPfad over into pfad, so that a settlement
    // posted before stays guarded. With no register at pfad yet the file is
    // moved as it is; else both lists are merged into pfad (an entry at pfad
    // wins over the former one of the same settlement) and the former file
    // is removed once the merged list is written. Where either file has
    // lines that cannot be read, or the merged list cannot be written, both
    // are left as they are. Nothing is ever lost; true when nothing is left
    // at frueherPfad.
    static bool Uebernehmen(const QString& frueherPfad, const QString& pfad);

    Zustand Laden();
    // The latest posting of the settlement.
    std::optional<CGebuchteAbrechnung> Suchen(const QString& abrechnungsId) const;
    // Every posting of the settlement, in the order they were entered.
    QList<CGebuchteAbrechnung> Alle(const QString& abrechnungsId) const;
    // Appends the posting to the file, written and synced. False when the
    // file could not be locked, read or written (Fehler() says why); the
    // list in memory has the entry either way.
    bool Eintragen(const CGebuchteAbrechnung& abrechnung);

    // The file's contents, both ways: Lesen gives nothing when the bytes are
    // no register, else every entry that can be read; Text expects entries
    // without tabs or line feeds, as Eintragen makes them.
    static std::optional<QList<CGebuchteAbrechnung>> Lesen(const QByteArray& bytes);
    static std::optional<Inhalt> Auslesen(const QByteArray& bytes);
    static QByteArray Text(const QList<CGebuchteAbrechnung>& eintraege);

    const QString& Pfad() const { return m_strPfad; }
    const QList<CGebuchteAbrechnung>& Eintraege() const { return m_arrEintraege; }
    // Why the file is unreadable or could not be written, in German.
    const QString& Fehler() const { return m_strFehler; }
    const QStringList& Uebergangen() const { return m_arrUebergangen; }
    const QByteArray& Abgeschnitten() const { return m_bytesAbgeschnitten; }
    // Where a line cut short is kept once the next entry is appended.
    QString AbgeschnittenPfad() const { return m_strPfad + QStringLiteral(".unvollständig"); }

private:
    bool Schreiben();
    bool Anhaengen(const QByteArray& zeile);
    bool AbgeschnitteneZeileBeiseite();

    QString m_strPfad;
    QList<CGebuchteAbrechnung> m_arrEintraege;
    QStringList m_arrUebergangen;
    QByteArray m_bytesAbgeschnitten;
    QString m_strFehler;
    bool m_bDa = false;    // the file exists
    qint64 m_nGroesse = 0; // its size when read
};

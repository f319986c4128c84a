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
    bool operator==(const CGebuchteAbrechnung&) const = default;
};

// The register of posted settlements: one small text file that survives
// restarts, so that the same settlement is not booked twice without the
// user knowing. The file is written whole to a temporary file and renamed,
// so it holds either the old list or the new one.
//
// Format: a first line naming the format, then one settlement per line with
// settlement-id, date (yyyy-MM-dd), document circle and number separated by
// tabs. Anything else makes the file damaged: it then counts as empty and is
// kept beside the new one (".beschädigt") when the list is written again.
class CGebuchteAbrechnungen {
public:
    enum class Zustand {
        Gelesen,     // read, or there was no file yet
        Beschaedigt, // there, but not readable as a register: counts as empty
    };

    explicit CGebuchteAbrechnungen(QString path);

    // The register's place in the user's data folder; empty when the folder
    // cannot be determined or made.
    static QString StandardPfad();

    Zustand Laden();
    std::optional<CGebuchteAbrechnung> Suchen(const QString& abrechnungsId) const;
    // Adds (or replaces) the settlement and writes the file. False when the
    // file could not be written; the list in memory has the entry either way.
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

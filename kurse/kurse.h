#pragma once

#include "money/kurs.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <map>
#include <optional>

// The exchange rates Saldino knows, from two files in its data folder:
//   - kurse.csv, the monthly rates for the VAT return that the user keeps
//     (the Ministry of Finance's table): a header "Monat;Währung;Kurs", then
//     lines like "2026-03;GBP;0,8500", one euro in the currency;
//   - eurofxref-hist.csv, the ECB's daily reference rates as the ECB
//     publishes them: "Date,USD,JPY,…", one line per working day, "N/A"
//     where a currency has no rate that day.
// Both are optional. A file that is malformed is refused as a whole with a
// message naming the file and the line; the rates already known stay.
// Months are yyyy * 100 + month, as the settlement rows carry them.
class CKurse {
public:
    static const QString kMonatsdatei; // "kurse.csv"
    static const QString kEzbDatei;    // "eurofxref-hist.csv"

    // Adds the monthly rates of a kurse.csv; empty on success, else the
    // German message (nothing of the file is then added).
    QString MonatsdateiLesen(const QByteArray& bytes);
    // Adds the daily rates of an ECB history file; as above.
    QString EzbDateiLesen(const QByteArray& bytes);

    std::optional<CKurs> Monatskurs(QStringView waehrung, int monat) const;
    void MonatskursSetzen(const QString& waehrung, int monat, const CKurs& kurs);
    // Every monthly rate known, by currency and month.
    struct Eintrag {
        QString m_strWaehrung;
        int m_nMonat = 0;
        CKurs m_kurs;
    };
    QList<Eintrag> Monatskurse() const;

    // The ECB rate of a day: of that day, or, when the ECB published none
    // (a weekend, a TARGET holiday), of the last day before it that has one,
    // at most a week back. m_datum says which day's rate it is.
    struct Tageskurs {
        QDate m_datum;
        CKurs m_kurs;
    };
    std::optional<Tageskurs> EzbKurs(QStringView waehrung, const QDate& tag) const;

    // The text of a kurse.csv with the month's rate set: the line of that
    // month and currency replaced, else one added at the end; every other
    // line kept byte for byte, a header written when the file had none.
    static QByteArray MitMonatskurs(const QByteArray& datei, const QString& waehrung, int monat,
                                    const CKurs& kurs);

    // "2026-03" of a month, and back (0 when the text is no month).
    static QString MonatsText(int monat);
    static int MonatAusText(QStringView text);
    // An ISO 4217 code as Amazon and the ECB write them: three capitals.
    static bool IstWaehrungscode(QStringView text);

    // The two files in the data folder ($XDG_DATA_HOME/saldino); empty
    // when there is none.
    static QString StandardOrdner();
    // Reads both files from folder; a missing file is no error. The messages
    // of files that could not be read, one per line; empty when all is well.
    QString Laden(const QString& ordner);
    // Stores a typed monthly rate in folder's kurse.csv (created with its
    // folder when missing), keeping the user's other lines; the new file
    // replaces the old one in one step and is on the disk when this returns.
    // Empty on success, else why not. The rate is known here either way.
    QString MonatskursSpeichern(const QString& ordner, const QString& waehrung, int monat,
                                const CKurs& kurs);

private:
    QHash<QString, std::map<int, CKurs>> m_monatskurse;
    QHash<QString, std::map<qint64, CKurs>> m_ezbKurse; // by Julian day
};

#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace fibulon {

struct Account {
    qint32 number = 0;
    QString name;
    qint16 accountClass = 0;      // 0 revenue, 1 other profit and loss, 2 neutral
    qint16 accountKind = 0;       // 5 financial account
    qint16 automaticFunction = 0; // 0 none
    qint16 presetTaxRate = 0;     // percent, 0 none
};

// What a DATEV Buchungsstapel names as its sender and receiver: the tax
// adviser's number and the client's number at that adviser.
struct DatevSettings {
    qint32 beraternummer = 1001; // 1001 to 9999999
    qint32 mandantennummer = 1;  // 1 to 99999
};

struct DocumentCircle {
    QString name;
    qint32 firstNumber = 1; // the next number before anything was committed
};

// The books fibulon keeps: read once at start from an INI file.
//
//   [Buchhaltung]
//   Buchungsjahr=2010          (or "aktuell": the year of the clock at start)
//   Waehrung=EUR               (optional, EUR when missing)
//   [Konten]
//   ; Nummer=Name;Klasse;Art;Automatik;Steuersatz
//   1200=Bank;2;5;0;0
//   [Belegkreise]
//   ; Name=nächste Belegnummer
//   AZ=17
//   [Fehlertexte]
//   5=Soll und Haben stimmen nicht überein.
//   [DATEV]                    (optional; the defaults are the lowest valid numbers)
//   Beraternummer=1001
//   Mandantennummer=1
class Books {
public:
    // The books of the file, or nothing with a German message.
    static std::optional<Books> Load(const QString& path, QString* error);

    qint16 BookingYear() const { return m_bookingYear; }
    const QString& Currency() const { return m_currency; }
    const Account* FindAccount(qint32 number) const;
    int AccountCount() const { return m_accounts.size(); }
    // All accounts, by number.
    QList<Account> Accounts() const;
    const DatevSettings& Datev() const { return m_datev; }
    const QList<DocumentCircle>& DocumentCircles() const { return m_circles; }
    bool HasDocumentCircle(const QString& name) const;
    QString ErrorText(qint16 number) const;

private:
    qint16 m_bookingYear = 0;
    QString m_currency;
    QHash<qint32, Account> m_accounts;
    QList<DocumentCircle> m_circles;
    QMap<qint16, QString> m_errorTexts;
    DatevSettings m_datev;
};

} // namespace fibulon

#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include "result.h"

#include <optional>

namespace fibulon {

class BooksIni;

// What the books say about the tax of an account's lines. A taxable kind
// splits a line's amount into net and VAT in the journal and the VAT return;
// the tax-free kinds only say where the VAT return counts the line.
enum class TaxKind {
    None,      // no tax, or books that do not say (a bare number as Automatik)
    OutputVat, // "USt": the gross amount holds output VAT at the account's rate
    InputVat,  // "VSt": the gross amount holds deductible input VAT
    // Reverse charge (§ 13b UStG): the amount is net; output and input VAT
    // on top. The form counts the two cases in different Kennzahlen.
    ReverseChargeEu,    // "13b1" (or "13b"): § 13b Abs. 1, services from another EU country
    ReverseChargeOther, // "13b2": § 13b Abs. 2 Nr. 1, services of an entrepreneur abroad
    Oss,                // "OSS": VAT owed abroad; rate and countries come from the line
    IntraEu,            // "IGL": tax-free intra-EU delivery (§ 4 Nr. 1b UStG)
    Export,             // "Ausfuhr": tax-free export (§ 4 Nr. 1a UStG)
    NotTaxable,         // "NStb": place of supply abroad, not taxable in Germany
};

// Whether lines of this kind carry VAT that fibulon books on a tax account.
bool IsTaxable(TaxKind kind);
// Whether the kind is reverse charge, under either paragraph.
bool IsReverseCharge(TaxKind kind);

struct Account {
    qint32 number = 0;
    QString name;
    qint16 accountClass = 0;      // 0 revenue, 1 other profit and loss, 2 neutral
    qint16 accountKind = 0;       // 5 financial account
    qint16 automaticFunction = 0; // 0 none
    qint16 presetTaxRate = 0;     // percent, 0 none (an OSS account: the line's rate)
    TaxKind taxKind = TaxKind::None;
    // The Kennzahlen of the VAT return its lines count in, ascending ("81";
    // "46", "47", "67"); what the books write in the seventh field, checked
    // against the tax kind, or what the kind gives when the field is missing.
    QList<int> kennzahlen;
};

// The accounts VAT is booked on (SKR03 numbers unless the books name others).
struct TaxAccounts {
    QMap<qint16, qint32> outputVat; // by rate in percent
    QMap<qint16, qint32> inputVat;
    qint32 reverseChargeOutput = 1787;
    qint32 reverseChargeInput = 1577;
    qint32 oss = 1767;
};

// What a DATEV Buchungsstapel names as its sender and receiver: the tax
// adviser's number and the client's number at that adviser.
struct DatevSettings {
    qint32 beraternummer = 1001; // 1001 to 9999999
    qint32 mandantennummer = 1;  // 1 to 99999
    int sachkontenlaenge = 4;    // 4 to 8 digits; person accounts one more
    // The tax key of an OSS line on an account without automatic function.
    QByteArray ossSchluessel = "10";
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
//   ; Nummer=Name;Klasse;Art;Automatik;Steuersatz;Steuerart;Kennzahl
//   1200=Bank;2;5;0;0
//   8400=Erlöse 19 % USt;0;0;1;19;USt;81
//   (Steuerart: USt, VSt, 13b1 (or 13b), 13b2, OSS, IGL, Ausfuhr, NStb or
//   empty; books without the field still load, their accounts have no tax
//   kind. Kennzahl: the form's Kennzahlen the lines count in, "46/47/67";
//   missing, the tax kind's; given, it must be the tax kind's)
//   [Journal]                  (optional)
//   Ertragskonten=2742         (accounts of class 1 that are income)
//   [Steuerkonten]             (optional; SKR03 numbers when missing)
//   USt19=1776
//   VSt19=1576
//   USt13b=1787
//   VSt13b=1577
//   OSS=1767
//   [Belegkreise]
//   ; Name=nächste Belegnummer
//   AZ=17
//   [Fehlertexte]
//   5=Soll und Haben stimmen nicht überein.
//   [DATEV]                    (optional; the defaults are the lowest valid numbers)
//   Beraternummer=1001
//   Mandantennummer=1
//   Sachkontenlaenge=4         (4 to 8)
//   OSS-Schluessel=10          (the BU-Schlüssel of OSS lines without automatic function)
class Books {
public:
    // The books of the file, or a German message naming the file and what
    // is wrong in it.
    static Result<Books> Load(const QString& path);

    qint16 BookingYear() const { return m_bookingYear; }
    const QString& Currency() const { return m_currency; }
    const Account* FindAccount(qint32 number) const;
    int AccountCount() const { return m_accounts.size(); }
    // All accounts, by number.
    QList<Account> Accounts() const;
    const DatevSettings& Datev() const { return m_datev; }
    const TaxAccounts& Taxes() const { return m_taxes; }
    // The account VAT of a line of this account goes to; 0 when none.
    // For reverse charge: the output VAT account (inputSide: the input one).
    qint32 TaxAccountFor(const Account& account, bool inputSide = false) const;
    // Whether the account is one the books book output VAT on (a liability)
    // or input VAT (an asset); the OSS account counts as output VAT.
    bool IsOutputTaxAccount(qint32 number) const;
    bool IsInputTaxAccount(qint32 number) const;
    // Accounts of class 1 that the books name as income ([Journal]).
    bool IsIncomeAccount(qint32 number) const { return m_incomeAccounts.contains(number); }
    const QList<DocumentCircle>& DocumentCircles() const { return m_circles; }
    bool HasDocumentCircle(const QString& name) const;
    QString ErrorText(qint16 number) const;

private:
    // The steps of Load, one section each (Steuerkonten after Konten).
    Status ReadYear(const BooksIni& ini);
    Status ReadAccounts(const BooksIni& ini);
    Status ReadTaxAccounts(const BooksIni& ini);
    Status ReadDocumentCircles(const BooksIni& ini);
    Status ReadErrorTexts(const BooksIni& ini);
    Status ReadDatev(const BooksIni& ini);
    Status ReadJournal(const BooksIni& ini);
    Status CheckKennzahlen();

    qint16 m_bookingYear = 0;
    QString m_currency;
    QHash<qint32, Account> m_accounts;
    QList<DocumentCircle> m_circles;
    QMap<qint16, QString> m_errorTexts;
    DatevSettings m_datev;
    TaxAccounts m_taxes;
    QList<qint32> m_incomeAccounts;
    QHash<qint32, QList<int>> m_statedKennzahlen; // while loading: the seventh fields
};

} // namespace fibulon

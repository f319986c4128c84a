#include "books.h"

#include "books_ini.h"
#include "error_numbers.h"

#include <QDate>

#include <algorithm>
#include <limits>

namespace fibulon {
namespace {

std::optional<qint16> ToShort(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < std::numeric_limits<qint16>::min() ||
        value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(value);
}

std::optional<qint32> ToPositiveLong(const QString& text) {
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}

std::optional<TaxKind> ToTaxKind(const QString& text) {
    // "13b" is the name of older books, whose preview counted it as § 13b
    // Abs. 1.
    static const std::pair<const char*, TaxKind> kinds[] = {{"", TaxKind::None},
                                                            {"USt", TaxKind::OutputVat},
                                                            {"VSt", TaxKind::InputVat},
                                                            {"13b", TaxKind::ReverseChargeEu},
                                                            {"13b1", TaxKind::ReverseChargeEu},
                                                            {"13b2", TaxKind::ReverseChargeOther},
                                                            {"OSS", TaxKind::Oss},
                                                            {"IGL", TaxKind::IntraEu},
                                                            {"Ausfuhr", TaxKind::Export},
                                                            {"NStb", TaxKind::NotTaxable}};
    for (const auto& [name, kind] : kinds) {
        if (text.trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return kind;
    }
    return std::nullopt;
}

// Whether the rate fits the kind: a taxable domestic kind needs one, the
// others take none (OSS: the line brings it).
bool RateFitsKind(const Account& account) {
    switch (account.taxKind) {
    case TaxKind::OutputVat:
    case TaxKind::InputVat:
    case TaxKind::ReverseChargeEu:
    case TaxKind::ReverseChargeOther:
        return account.presetTaxRate > 0 && account.presetTaxRate < 100;
    case TaxKind::Oss:
    case TaxKind::IntraEu:
    case TaxKind::Export:
    case TaxKind::NotTaxable:
        // An OSS account may have an automatic function or not: DATEV's
        // SKR03 8320 has none and its lines carry the OSS tax key instead.
        return account.presetTaxRate == 0;
    case TaxKind::None:
        return true;
    }
    return false;
}

// "46/47/67": Kennzahlen of the form, ascending; empty for an empty text.
std::optional<QList<int>> ToKennzahlen(const QString& text) {
    QList<int> kennzahlen;
    if (text.trimmed().isEmpty())
        return kennzahlen;
    for (const QString& part : text.split(u'/')) {
        bool ok = false;
        const int kennzahl = part.trimmed().toInt(&ok);
        if (!ok || kennzahl < 10 || kennzahl > 99 || kennzahlen.contains(kennzahl))
            return std::nullopt;
        kennzahlen.append(kennzahl);
    }
    std::sort(kennzahlen.begin(), kennzahlen.end());
    return kennzahlen;
}

QString KennzahlenText(const QList<int>& kennzahlen) {
    QStringList parts;
    for (int kennzahl : kennzahlen)
        parts << QString::number(kennzahl);
    return parts.isEmpty() ? QStringLiteral("keine") : parts.join(u'/');
}

// The Kennzahlen of the form (USt 1 A) that DATEV's SKR03 gives accounts of
// this kind: the base of a sale in 81/86 (the form computes the tax), 35/36
// at another rate; input VAT in 66; § 13b Abs. 1 in 46/47, Abs. 2 Nr. 1 in
// 84/85, both with their input VAT in 67; tax-free deliveries in 41 and 43;
// sales whose place of supply is abroad, OSS sales among them, in 45.
QList<int> KennzahlenOfKind(const Account& account) {
    switch (account.taxKind) {
    case TaxKind::OutputVat:
        return account.presetTaxRate == 19  ? QList<int>{81}
               : account.presetTaxRate == 7 ? QList<int>{86}
                                            : QList<int>{35, 36};
    case TaxKind::InputVat:
        return {66};
    case TaxKind::ReverseChargeEu:
        return {46, 47, 67};
    case TaxKind::ReverseChargeOther:
        return {67, 84, 85};
    case TaxKind::IntraEu:
        return {41};
    case TaxKind::Export:
        return {43};
    case TaxKind::Oss:
    case TaxKind::NotTaxable:
        return {45};
    case TaxKind::None:
        break;
    }
    return {};
}

// "Name;Klasse;Art;Automatik;Steuersatz;Steuerart;Kennzahl"; missing numbers
// are 0, a missing Steuerart is none, a missing Kennzahl the kind's (stated:
// the Kennzahl as written, checked once the tax accounts are known).
std::optional<Account> ParseAccount(qint32 number, const QString& value,
                                    std::optional<QList<int>>* stated) {
    const QStringList parts = value.split(u';');
    Account account;
    account.number = number;
    account.name = parts.value(0).trimmed();
    qint16* numbers[] = {&account.accountClass, &account.accountKind, &account.automaticFunction,
                         &account.presetTaxRate};
    if (parts.size() > 7)
        return std::nullopt;
    if (parts.size() == 7) {
        *stated = ToKennzahlen(parts.at(6));
        if (!*stated)
            return std::nullopt;
    }
    if (parts.size() >= 6) {
        const auto kind = ToTaxKind(parts.at(5));
        if (!kind)
            return std::nullopt;
        account.taxKind = *kind;
    }
    for (int i = 1; i < std::min<qsizetype>(parts.size(), 5); ++i) {
        const auto number16 = ToShort(parts.at(i));
        if (!number16)
            return std::nullopt;
        *numbers[i - 1] = *number16;
    }
    if (!RateFitsKind(account))
        return std::nullopt;
    return account;
}

// A number in [low, high]; the default when the key is missing.
std::optional<qint32> ToNumberIn(const QString& text, qint32 def, qint32 low, qint32 high) {
    if (text.isNull())
        return def;
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

TaxAccounts DefaultTaxAccounts() {
    TaxAccounts taxes;
    taxes.outputVat = {{19, 1776}, {7, 1771}};
    taxes.inputVat = {{19, 1576}, {7, 1571}};
    return taxes;
}

// "USt19", "VSt7", "USt13b", "VSt13b", "OSS" = account number.
bool ReadTaxAccount(const QString& key, qint32 number, TaxAccounts* taxes) {
    if (key.compare(QLatin1String("USt13b"), Qt::CaseInsensitive) == 0) {
        taxes->reverseChargeOutput = number;
        return true;
    }
    if (key.compare(QLatin1String("VSt13b"), Qt::CaseInsensitive) == 0) {
        taxes->reverseChargeInput = number;
        return true;
    }
    if (key.compare(QLatin1String("OSS"), Qt::CaseInsensitive) == 0) {
        taxes->oss = number;
        return true;
    }
    const bool output = key.startsWith(QLatin1String("USt"), Qt::CaseInsensitive);
    if (!output && !key.startsWith(QLatin1String("VSt"), Qt::CaseInsensitive))
        return false;
    const auto rate = ToShort(key.mid(3));
    if (key.size() < 4 || !key.at(3).isDigit() || !rate || *rate <= 0 || *rate >= 100)
        return false;
    (output ? taxes->outputVat : taxes->inputVat).insert(*rate, number);
    return true;
}

QString TaxKindName(const Account& account) {
    switch (account.taxKind) {
    case TaxKind::OutputVat:
        return QStringLiteral("Umsatzsteuer %1 %").arg(account.presetTaxRate);
    case TaxKind::InputVat:
        return QStringLiteral("Vorsteuer %1 %").arg(account.presetTaxRate);
    case TaxKind::ReverseChargeEu:
        return QStringLiteral("§ 13b Abs. 1 UStG");
    case TaxKind::ReverseChargeOther:
        return QStringLiteral("§ 13b Abs. 2 UStG");
    case TaxKind::Oss:
        return QStringLiteral("OSS");
    default:
        return QString();
    }
}

} // namespace

bool IsTaxable(TaxKind kind) {
    return kind == TaxKind::OutputVat || kind == TaxKind::InputVat || IsReverseCharge(kind) ||
           kind == TaxKind::Oss;
}

bool IsReverseCharge(TaxKind kind) {
    return kind == TaxKind::ReverseChargeEu || kind == TaxKind::ReverseChargeOther;
}

bool Books::IsOutputTaxAccount(qint32 number) const {
    return number == m_taxes.reverseChargeOutput || number == m_taxes.oss ||
           std::find(m_taxes.outputVat.cbegin(), m_taxes.outputVat.cend(), number) !=
               m_taxes.outputVat.cend();
}

bool Books::IsInputTaxAccount(qint32 number) const {
    return number == m_taxes.reverseChargeInput ||
           std::find(m_taxes.inputVat.cbegin(), m_taxes.inputVat.cend(), number) !=
               m_taxes.inputVat.cend();
}

qint32 Books::TaxAccountFor(const Account& account, bool inputSide) const {
    switch (account.taxKind) {
    case TaxKind::OutputVat:
        return m_taxes.outputVat.value(account.presetTaxRate, 0);
    case TaxKind::InputVat:
        return m_taxes.inputVat.value(account.presetTaxRate, 0);
    case TaxKind::ReverseChargeEu:
    case TaxKind::ReverseChargeOther:
        return inputSide ? m_taxes.reverseChargeInput : m_taxes.reverseChargeOutput;
    case TaxKind::Oss:
        return m_taxes.oss;
    default:
        return 0;
    }
}

Result<Books> Books::Load(const QString& path) {
    Result<BooksIni> ini = BooksIni::Read(path);
    if (!ini)
        return Failure{ini.Message()};
    Books books;
    for (Status (Books::*step)(const BooksIni&) :
         {&Books::ReadYear, &Books::ReadAccounts, &Books::ReadTaxAccounts,
          &Books::ReadDocumentCircles, &Books::ReadErrorTexts, &Books::ReadDatev,
          &Books::ReadJournal}) {
        if (const Status read = (books.*step)(*ini); !read)
            return Failure{QStringLiteral("Fehler in der Buchhaltungsdatei '%1': %2")
                               .arg(path, read.Message())};
    }
    return books;
}

Status Books::ReadYear(const BooksIni& ini) {
    const QString year = ini.Value(QStringLiteral("Buchhaltung"), QStringLiteral("Buchungsjahr"));
    if (year.compare(QLatin1String("aktuell"), Qt::CaseInsensitive) == 0) {
        m_bookingYear = static_cast<qint16>(QDate::currentDate().year());
    } else {
        const auto number = ToShort(year);
        if (!number || *number < 1 || *number > 9999)
            return Failure{QStringLiteral("Buchungsjahr '%1' ist ungültig.").arg(year)};
        m_bookingYear = *number;
    }
    m_currency =
        ini.Value(QStringLiteral("Buchhaltung"), QStringLiteral("Waehrung"), QStringLiteral("EUR"));
    return {};
}

Status Books::ReadAccounts(const BooksIni& ini) {
    for (const auto& [key, value] : ini.Section(QStringLiteral("Konten"))) {
        const auto number = ToPositiveLong(key);
        std::optional<QList<int>> stated;
        const auto account = number ? ParseAccount(*number, value, &stated) : std::nullopt;
        if (!account)
            return Failure{QStringLiteral("Konto '%1=%2' ist ungültig.").arg(key, value)};
        m_accounts.insert(account->number, *account);
        if (stated)
            m_statedKennzahlen.insert(account->number, *stated);
    }
    return {};
}

// Each account's Kennzahlen from its kind, or its role among the tax
// accounts (input VAT in 66, § 13b input VAT in 67); a Kennzahl the books
// state must be that one, so that the books cannot say one thing and the
// preview count another.
Status Books::CheckKennzahlen() {
    for (Account& account : m_accounts) {
        QList<int> kennzahlen = KennzahlenOfKind(account);
        if (account.taxKind == TaxKind::None && account.number == m_taxes.reverseChargeInput)
            kennzahlen = {67};
        else if (account.taxKind == TaxKind::None && IsInputTaxAccount(account.number))
            kennzahlen = {66};
        const auto stated = m_statedKennzahlen.constFind(account.number);
        if (stated != m_statedKennzahlen.cend() && *stated != kennzahlen)
            return Failure{QStringLiteral("Konto %1 (%2): Kennzahl %3 passt nicht zu seiner "
                                          "Steuerart; DATEV gibt ihm %4.")
                               .arg(QString::number(account.number), account.name,
                                    KennzahlenText(*stated), KennzahlenText(kennzahlen))};
        account.kennzahlen = kennzahlen;
    }
    m_statedKennzahlen.clear();
    return {};
}

// [Steuerkonten] over the SKR03 defaults; then every taxable account needs
// its tax accounts, and the books must know them.
Status Books::ReadTaxAccounts(const BooksIni& ini) {
    m_taxes = DefaultTaxAccounts();
    for (const auto& [key, value] : ini.Section(QStringLiteral("Steuerkonten"))) {
        const auto number = ToPositiveLong(value);
        if (!number || !ReadTaxAccount(key, *number, &m_taxes))
            return Failure{QStringLiteral("Steuerkonto '%1=%2' ist ungültig.").arg(key, value)};
    }
    for (const Account& account : Accounts()) {
        if (!IsTaxable(account.taxKind))
            continue;
        for (bool inputSide : {false, true}) {
            if (inputSide && !IsReverseCharge(account.taxKind))
                continue;
            const qint32 tax = TaxAccountFor(account, inputSide);
            if (tax == 0)
                return Failure{
                    QStringLiteral("Für Konto %1 (%2) nennt [Steuerkonten] kein Steuerkonto.")
                        .arg(QString::number(account.number), TaxKindName(account))};
            if (!FindAccount(tax))
                return Failure{
                    QStringLiteral("Das Steuerkonto %1 für Konto %2 (%3) fehlt in [Konten].")
                        .arg(QString::number(tax), QString::number(account.number),
                             TaxKindName(account))};
        }
    }
    return CheckKennzahlen();
}

Status Books::ReadDocumentCircles(const BooksIni& ini) {
    for (const auto& [key, value] : ini.Section(QStringLiteral("Belegkreise"))) {
        const auto next = ToPositiveLong(value);
        if (key.isEmpty() || !next)
            return Failure{QStringLiteral("Belegkreis '%1=%2' ist ungültig.").arg(key, value)};
        if (!HasDocumentCircle(key))
            m_circles.append({key, *next});
    }
    return {};
}

Status Books::ReadErrorTexts(const BooksIni& ini) {
    for (const auto& [key, value] : ini.Section(QStringLiteral("Fehlertexte"))) {
        const auto number = ToShort(key);
        if (!number)
            return Failure{QStringLiteral("Fehlertext '%1' hat keine gültige Nummer.").arg(key)};
        m_errorTexts.insert(*number, value);
    }
    return {};
}

Status Books::ReadDatev(const BooksIni& ini) {
    const QString datev = QStringLiteral("DATEV");
    const QString berater = ini.Value(datev, QStringLiteral("Beraternummer"), QString());
    const QString mandant = ini.Value(datev, QStringLiteral("Mandantennummer"), QString());
    const auto beraternummer = ToNumberIn(berater, 1001, 1001, 9999999);
    if (!beraternummer)
        return Failure{
            QStringLiteral("Beraternummer '%1' ist ungültig (1001 bis 9999999).").arg(berater)};
    const auto mandantennummer = ToNumberIn(mandant, 1, 1, 99999);
    if (!mandantennummer)
        return Failure{
            QStringLiteral("Mandantennummer '%1' ist ungültig (1 bis 99999).").arg(mandant)};
    QString laenge = ini.Value(datev, QStringLiteral("Sachkontenlaenge"), QString());
    if (laenge.isNull())
        laenge = ini.Value(datev, QStringLiteral("Sachkontenlänge"), QString());
    const auto sachkontenlaenge = ToNumberIn(laenge, 4, 4, 8);
    if (!sachkontenlaenge)
        return Failure{QStringLiteral("Sachkontenlänge '%1' ist ungültig (4 bis 8).").arg(laenge)};
    const QString oss = ini.Value(datev, QStringLiteral("OSS-Schluessel"), QStringLiteral("10"));
    const auto key = ToNumberIn(oss, 10, 1, 9999);
    if (!key)
        return Failure{
            QStringLiteral("OSS-Schluessel '%1' ist kein BU-Schlüssel (1 bis 9999).").arg(oss)};
    m_datev = {*beraternummer, *mandantennummer, *sachkontenlaenge, QByteArray::number(*key)};
    return {};
}

Status Books::ReadJournal(const BooksIni& ini) {
    const QString text =
        ini.Value(QStringLiteral("Journal"), QStringLiteral("Ertragskonten"), QString());
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        const auto number = ToPositiveLong(part);
        if (!number || !FindAccount(*number))
            return Failure{
                QStringLiteral("Ertragskonto '%1' fehlt in [Konten].").arg(part.trimmed())};
        m_incomeAccounts.append(*number);
    }
    return {};
}

const Account* Books::FindAccount(qint32 number) const {
    const auto it = m_accounts.constFind(number);
    return it == m_accounts.cend() ? nullptr : &it.value();
}

QList<Account> Books::Accounts() const {
    QList<Account> accounts = m_accounts.values();
    std::sort(accounts.begin(), accounts.end(),
              [](const Account& a, const Account& b) { return a.number < b.number; });
    return accounts;
}

bool Books::HasDocumentCircle(const QString& name) const {
    for (const DocumentCircle& circle : m_circles) {
        if (circle.name == name)
            return true;
    }
    return false;
}

QString Books::ErrorText(qint16 number) const {
    return m_errorTexts.value(number, DefaultErrorText(number));
}

} // namespace fibulon

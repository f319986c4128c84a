#include "books.h"

#include "error_numbers.h"
#include "books_ini.h"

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

// "Name;Klasse;Art;Automatik;Steuersatz"; missing numbers are 0.
std::optional<Account> ParseAccount(qint32 number, const QString& value) {
    const QStringList parts = value.split(u';');
    Account account;
    account.number = number;
    account.name = parts.value(0).trimmed();
    qint16* numbers[] = {&account.accountClass, &account.accountKind, &account.automaticFunction,
                         &account.presetTaxRate};
    if (parts.size() > 5)
        return std::nullopt;
    for (int i = 1; i < parts.size(); ++i) {
        const auto number16 = ToShort(parts.at(i));
        if (!number16)
            return std::nullopt;
        *numbers[i - 1] = *number16;
    }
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

} // namespace

std::optional<Books> Books::Load(const QString& path, QString* error) {
    BooksIni ini;
    if (!ini.Load(path, error))
        return std::nullopt;
    const auto fail = [&](const QString& what) {
        *error = QStringLiteral("Fehler in der Buchhaltungsdatei '%1': %2").arg(path, what);
        return std::nullopt;
    };

    Books books;
    const QString year = ini.Value(QStringLiteral("Buchhaltung"), QStringLiteral("Buchungsjahr"));
    if (year.compare(QLatin1String("aktuell"), Qt::CaseInsensitive) == 0) {
        books.m_bookingYear = static_cast<qint16>(QDate::currentDate().year());
    } else {
        const auto number = ToShort(year);
        if (!number || *number < 1 || *number > 9999)
            return fail(QStringLiteral("Buchungsjahr '%1' ist ungültig.").arg(year));
        books.m_bookingYear = *number;
    }
    books.m_currency = ini.Value(QStringLiteral("Buchhaltung"), QStringLiteral("Waehrung"),
                                 QStringLiteral("EUR"));

    for (const auto& [key, value] : ini.Section(QStringLiteral("Konten"))) {
        const auto number = ToPositiveLong(key);
        const auto account = number ? ParseAccount(*number, value) : std::nullopt;
        if (!account)
            return fail(QStringLiteral("Konto '%1=%2' ist ungültig.").arg(key, value));
        books.m_accounts.insert(account->number, *account);
    }
    for (const auto& [key, value] : ini.Section(QStringLiteral("Belegkreise"))) {
        const auto next = ToPositiveLong(value);
        if (key.isEmpty() || !next)
            return fail(QStringLiteral("Belegkreis '%1=%2' ist ungültig.").arg(key, value));
        if (!books.HasDocumentCircle(key))
            books.m_circles.append({key, *next});
    }
    for (const auto& [key, value] : ini.Section(QStringLiteral("Fehlertexte"))) {
        const auto number = ToShort(key);
        if (!number)
            return fail(QStringLiteral("Fehlertext '%1' hat keine gültige Nummer.").arg(key));
        books.m_errorTexts.insert(*number, value);
    }
    const QString datev = QStringLiteral("DATEV");
    const QString berater = ini.Value(datev, QStringLiteral("Beraternummer"), QString());
    const QString mandant = ini.Value(datev, QStringLiteral("Mandantennummer"), QString());
    const auto beraternummer = ToNumberIn(berater, 1001, 1001, 9999999);
    if (!beraternummer)
        return fail(QStringLiteral("Beraternummer '%1' ist ungültig (1001 bis 9999999).").arg(berater));
    const auto mandantennummer = ToNumberIn(mandant, 1, 1, 99999);
    if (!mandantennummer)
        return fail(QStringLiteral("Mandantennummer '%1' ist ungültig (1 bis 99999).").arg(mandant));
    books.m_datev = {*beraternummer, *mandantennummer};
    return books;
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

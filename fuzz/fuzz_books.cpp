// fibulon's books file: what Books::Load makes of any file, the tax kinds,
// [Steuerkonten] and [DATEV] included.
//
// Properties:
// - loading never fails other than with a German message;
// - loaded books name a tax account, known to the books, for every taxable
//   account, and a Sachkontenlänge of 4 to 8;
// - the VAT split of any amount on any of their accounts adds up to it.
#include "fuzz_check.h"

#include "books.h"
#include "tax_split.h"

#include <QTemporaryFile>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTemporaryFile file;
    if (!file.open())
        return 0;
    file.write(bytes);
    file.flush();
    const auto books = fibulon::Books::Load(file.fileName());
    const QString details = fuzz::Shown(QString::fromUtf8(bytes));
    if (!books) {
        FUZZ_CHECK(books.Message().startsWith(QStringLiteral("Fehler in der Buchhaltungsdatei")),
                   details);
        return 0;
    }
    FUZZ_CHECK(books->Datev().sachkontenlaenge >= 4 && books->Datev().sachkontenlaenge <= 8,
               details);
    const fibulon::LineTax oss{2000, QStringLiteral("FR"), QString(), QString()};
    for (const fibulon::Account& account : books->Accounts()) {
        if (!fibulon::IsTaxable(account.taxKind))
            continue;
        FUZZ_CHECK(books->FindAccount(books->TaxAccountFor(account)) != nullptr, details);
        // Every taxed line counts in some Kennzahl of the form.
        FUZZ_CHECK(!account.kennzahlen.isEmpty(), details);
        for (const qint64 cents : {qint64{1}, qint64{-11900}, qint64{999999999999999}}) {
            const fibulon::TaxSplit split = fibulon::SplitByTax(*books, &account, oss, cents);
            qint64 sum = split.netCents;
            for (const fibulon::TaxPosting& tax : split.taxes)
                sum += tax.cents;
            FUZZ_CHECK(sum == cents, details);
        }
    }
    return 0;
}

// fibulon's register of DATEV exports: what it reads back before every
// export and every --list, on any input.
//
// Properties:
// - reading never fails other than with a German message naming the line;
// - every record read is written back to the same line, and that line reads
//   back as the same record;
// - a record's ranges are ascending within themselves and hold only
//   positive booking ids.
#include "fuzz_check.h"

#include "export_register.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString details = fuzz::Shown(QString::fromLatin1(bytes));
    const auto records = fibulon::ExportRegister::Parse(bytes);
    if (!records) {
        FUZZ_CHECK(records.Message().startsWith(QStringLiteral("Zeile ")), details);
        return 0;
    }
    for (const fibulon::ExportRecord& record : *records) {
        for (const auto& [first, last] : record.buchungen)
            FUZZ_CHECK(first > 0 && last >= first, details);
        const QByteArray line = fibulon::ExportRegister::Format(record);
        const auto again = fibulon::ExportRegister::Parse(line);
        FUZZ_CHECK(again && again->size() == 1, details);
        const fibulon::ExportRecord& back = again->constFirst();
        FUZZ_CHECK(back.erstellt == record.erstellt && back.von == record.von &&
                       back.bis == record.bis && back.festgeschrieben == record.festgeschrieben &&
                       back.sha256 == record.sha256 && back.datei == record.datei &&
                       back.buchungen == record.buchungen,
                   details + QStringLiteral(" wrote ") + QString::fromUtf8(line));
    }
    return 0;
}

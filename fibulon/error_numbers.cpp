#include "error_numbers.h"

namespace fibulon {

QString DefaultErrorText(qint16 number) {
    switch (number) {
    case kOk:
        return {};
    case kErrorFormat:
        return QStringLiteral("Ungültiges Buchungsformat: Jede Zeile muss aus zwölf (mit "
                              "Ursprungsland vierzehn) durch ';' getrennten Feldern bestehen, und "
                              "eine Buchung braucht einen "
                              "Buchungskopf und mindestens eine Gegenbuchung.");
    case kErrorDate:
        return QStringLiteral("Ungültiges Datum im Buchungskopf.");
    case kErrorYear:
        return QStringLiteral("Das Buchungsdatum liegt nicht im Buchungsjahr.");
    case kErrorAccount:
        return QStringLiteral("Die Buchung enthält ein unbekanntes Konto.");
    case kErrorUnbalanced:
        return QStringLiteral("Soll und Haben stimmen nicht überein.");
    case kErrorAmount:
        return QStringLiteral("Die Buchung enthält einen ungültigen Betrag.");
    case kErrorDocumentCircle:
        return QStringLiteral("Unbekannter Belegkreis.");
    case kErrorDocumentNumber:
        return QStringLiteral("Ungültige Belegnummer.");
    case kErrorCurrency:
        return QStringLiteral("Unbekannte Währung.");
    case kErrorStorage:
        return QStringLiteral("Die Buchung konnte nicht in den Buchungsstapel geschrieben werden.");
    case kErrorTax:
        return QStringLiteral("Ungültige Steuerangaben in einer Buchungszeile (Steuersatz, Land, "
                              "Verfahren, USt-IdNr. des Käufers).");
    case kErrorNumberTaken:
        return QStringLiteral("Die Belegnummer %1 ist im Belegkreis schon vergeben; bitte die "
                              "nächste Belegnummer verwenden.");
    case kErrorMayBeStored:
        return QStringLiteral(
            "Die Buchung %1 konnte nicht vollständig geschrieben und danach nicht wieder aus dem "
            "Buchungsstapel entfernt werden: sie steht möglicherweise im Buchungsstapel. Bitte "
            "dort nachsehen, bevor sie noch einmal gebucht wird.");
    default:
        return QStringLiteral("Unbekannte Fehlernummer %1.").arg(number);
    }
}

QString DocumentDesignation(const QString& circleKey, qint64 number) {
    return circleKey.isEmpty() ? QString::number(number)
                               : circleKey + u'-' + QString::number(number);
}

QString FillDocumentPlaceholder(QString text, const QString& designation) {
    const QLatin1String placeholder(kDocumentPlaceholder);
    if (designation.isEmpty())
        return text.replace(QLatin1String(" ") + placeholder, QString()).remove(placeholder);
    return text.replace(placeholder, designation);
}

} // namespace fibulon

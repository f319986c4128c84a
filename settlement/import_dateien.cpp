#include "settlement/import_dateien.h"

#include "platform/bounded_read.h"
#include "platform/text_decoding.h"

#include <QFile>
#include <QFileInfo>
#include <QStringView>

namespace {

// The column names stand on the first line that is not empty; a few
// kilobytes hold it, even for the VAT report's ninety-odd columns.
constexpr qint64 kAnfang = 64 * 1024;

QStringView ErsteZeile(QStringView text) {
    qsizetype anfang = 0;
    while (anfang < text.size()) {
        qsizetype ende = text.indexOf(u'\n', anfang);
        if (ende < 0)
            ende = text.size();
        const QStringView zeile = text.sliced(anfang, ende - anfang).trimmed();
        if (!zeile.isEmpty())
            return zeile;
        anfang = ende + 1;
    }
    return {};
}

QString Name(const QString& pfad) {
    return QFileInfo(pfad).fileName();
}

} // namespace

CImportDateien::Art CImportDateien::ArtDesAnfangs(const QByteArray& anfang) {
    const QString text = platform::DecodeFileText(anfang);
    const QStringView zeile = ErsteZeile(text);
    if (zeile.contains(u"settlement-id", Qt::CaseInsensitive))
        return Art::Abrechnung;
    if (zeile.contains(u"TRANSACTION_EVENT_ID", Qt::CaseInsensitive) ||
        zeile.contains(u"TAXABLE_JURISDICTION", Qt::CaseInsensitive))
        return Art::UStBericht;
    return Art::Unbekannt;
}

CImportDateien::Art CImportDateien::ArtDerDatei(const QString& path) {
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return Art::Unbekannt;
    QByteArray anfang = file.read(kAnfang);
    // A cut UTF-16 text keeps whole characters.
    if (anfang.size() % 2 != 0 && anfang.size() == kAnfang)
        anfang.chop(1);
    return ArtDesAnfangs(anfang);
}

CImportDateien CImportDateien::Zuordnen(const QStringList& pfade) {
    CImportDateien d;
    if (pfade.isEmpty() || pfade.size() > 2) {
        d.m_strFehler =
            QStringLiteral("Bitte wählen Sie eine Amazon-Abrechnung und höchstens einen "
                           "Umsatzsteuer-Transaktionsbericht dazu (%1 Dateien gewählt).")
                .arg(pfade.size());
        return d;
    }
    if (pfade.size() == 1) {
        if (ArtDerDatei(pfade.first()) == Art::UStBericht)
            d.m_strFehler =
                QStringLiteral("Die Datei '%1' ist ein Umsatzsteuer-Transaktionsbericht, keine "
                               "Amazon-Abrechnung. Er wird zusammen mit der Abrechnung eingelesen: "
                               "Bitte wählen Sie beide Dateien zugleich aus.")
                    .arg(Name(pfade.first()));
        else
            d.m_strAbrechnung = pfade.first();
        return d;
    }
    const Art a = ArtDerDatei(pfade[0]);
    const Art b = ArtDerDatei(pfade[1]);
    // Which one is the settlement: the one that says so, else the one the
    // VAT report leaves.
    int abrechnung = -1;
    if (a == Art::Abrechnung && b != Art::Abrechnung)
        abrechnung = 0;
    else if (b == Art::Abrechnung && a != Art::Abrechnung)
        abrechnung = 1;
    else if (a == Art::UStBericht && b == Art::Unbekannt)
        abrechnung = 1;
    else if (b == Art::UStBericht && a == Art::Unbekannt)
        abrechnung = 0;
    if (abrechnung < 0) {
        d.m_strFehler =
            QStringLiteral("Von den Dateien '%1' und '%2' muss eine die Amazon-Abrechnung "
                           "und die andere der Umsatzsteuer-Transaktionsbericht sein. %3")
                .arg(Name(pfade[0]), Name(pfade[1]),
                     a == Art::Abrechnung ? QStringLiteral("Beide sind Abrechnungen.")
                     : a == Art::UStBericht
                         ? QStringLiteral("Beide sind Umsatzsteuer-Transaktionsberichte.")
                         : QStringLiteral("Keine der beiden ist als eine davon zu erkennen."));
        return d;
    }
    d.m_strAbrechnung = pfade[abrechnung];
    d.m_strUStBericht = pfade[1 - abrechnung];
    return d;
}

CImportDateien::Inhalt CImportDateien::Lesen(const QString& path, Art art) {
    auto fehler = [](const QString& text) { return Inhalt{false, {}, text}; };
    const QFileInfo info(path);
    if (info.isDir())
        return fehler(QStringLiteral("Das ist ein Ordner, keine Datei."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fehler(info.exists()
                          ? QStringLiteral("Sie lässt sich nicht öffnen (keine Leseberechtigung?).")
                          : QStringLiteral("Sie existiert nicht."));
    // Read with a limit: the size a FIFO or a growing file reports says nothing.
    QByteArray bytes = platform::ReadAtMost(file, kGroessteDatei + 1);
    if (bytes.size() > kGroessteDatei)
        return fehler(art == Art::Abrechnung
                          ? QStringLiteral("Sie ist größer als 512 MB; so groß ist keine "
                                           "Amazon-Abrechnung.")
                          : QStringLiteral("Sie ist größer als 512 MB; so groß ist kein Bericht "
                                           "von Amazon."));
    if (file.error() != QFileDevice::NoError)
        return fehler(QStringLiteral("Sie lässt sich nicht vollständig lesen."));
    return Inhalt{true, std::move(bytes), {}};
}

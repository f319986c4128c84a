#include "settlement/abrechnungs_buchung.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

#include <utility>

CAbrechnungsBuchung::CAbrechnungsBuchung(QString registerPfad)
    : m_strRegisterPfad(std::move(registerPfad)) {}

QString CAbrechnungsBuchung::RegisterPfad() const {
    return m_strRegisterPfad ? *m_strRegisterPfad : CGebuchteAbrechnungen::StandardPfad();
}

CGebuchteAbrechnungen CAbrechnungsBuchung::Register() {
    CGebuchteAbrechnungen register_(RegisterPfad());
    const bool lesbar = register_.Laden() == CGebuchteAbrechnungen::Zustand::Gelesen;
    m_strLesefehler = lesbar ? QString() : register_.Fehler();
    QStringList beiseite = register_.Uebergangen();
    if (!register_.Abgeschnitten().isEmpty())
        beiseite << QStringLiteral("letzte Zeile, unvollständig: %1")
                        .arg(QString::fromUtf8(register_.Abgeschnitten().left(200)));
    m_strBeiseite = beiseite.join(u'\n');
    return register_;
}

QList<int> CAbrechnungsBuchung::GebuchteTeile(const QString& abrechnungsId, int teile) {
    return GebuchteTeile(Register().Alle(abrechnungsId), teile);
}

QList<int> CAbrechnungsBuchung::GebuchteTeile(const QList<CGebuchteAbrechnung>& eintraege,
                                              int teile) {
    QList<int> gebucht;
    for (const CGebuchteAbrechnung& eintrag : eintraege) {
        const int teil = eintrag.Teil();
        if (eintrag.Teile() == teile && teil >= 1 && teil <= teile && !gebucht.contains(teil))
            gebucht.append(teil);
    }
    std::sort(gebucht.begin(), gebucht.end());
    return gebucht;
}

// Each state is told once per run: the same lines again are no news.
QString CAbrechnungsBuchung::RegisterMeldung() {
    if (!m_strLesefehler.isEmpty()) {
        if (std::exchange(m_strGemeldet, m_strLesefehler) == m_strLesefehler)
            return QString();
        return LesefehlerText();
    }
    if (m_strBeiseite.isEmpty() || std::exchange(m_strGemeldet, m_strBeiseite) == m_strBeiseite)
        return QString();
    return QStringLiteral("In der Liste der bereits gebuchten Amazon-Abrechnungen\n%1\nkönnen "
                          "diese Zeilen nicht gelesen werden und werden nicht beachtet:\n%2\n\n"
                          "Alle übrigen Einträge gelten weiter. Eine unvollständige letzte Zeile "
                          "(ein Abbruch beim Schreiben) wird beim nächsten Eintrag in '%3' "
                          "aufbewahrt.")
        .arg(QDir::toNativeSeparators(RegisterPfad()), m_strBeiseite,
             QFileInfo(RegisterPfad()).fileName() + QStringLiteral(".unvollständig"));
}

QString CAbrechnungsBuchung::Lesefehler() {
    Register();
    return m_strLesefehler.isEmpty() ? QString() : LesefehlerText();
}

QString CAbrechnungsBuchung::LesefehlerText() const {
    return QStringLiteral("Die Liste der bereits gebuchten Amazon-Abrechnungen kann nicht "
                          "gelesen werden:\n%1\nGrund: %2\n\nOhne sie lässt sich nicht "
                          "erkennen, ob eine Abrechnung schon gebucht ist. Abrechnungen werden "
                          "deshalb erst wieder gebucht, wenn die Datei gelesen werden kann; "
                          "Saldino verändert sie nicht.")
        .arg(QDir::toNativeSeparators(RegisterPfad()), m_strLesefehler);
}

QString CAbrechnungsBuchung::FruehereBuchungen(const QList<CGebuchteAbrechnung>& eintraege) {
    QStringList zeilen;
    for (const CGebuchteAbrechnung& gebucht : eintraege) {
        const QString beleg =
            gebucht.m_strBelegkreis.trimmed().isEmpty()
                ? QStringLiteral("ohne Belegkreis, Belegnummer %1").arg(gebucht.m_nBelegnummer)
                : QStringLiteral("Belegkreis '%1', Belegnummer %2")
                      .arg(gebucht.m_strBelegkreis.trimmed(),
                           QString::number(gebucht.m_nBelegnummer));
        const QString teil = gebucht.m_strTeil.isEmpty()
                                 ? QString()
                                 : QStringLiteral("Teil %1: ").arg(gebucht.m_strTeil);
        const QString datum =
            gebucht.m_dateBuchungsdatum.isValid()
                ? QStringLiteral("Buchungsdatum %1")
                      .arg(gebucht.m_dateBuchungsdatum.toString(QStringLiteral("dd.MM.yyyy")))
                : QStringLiteral("Buchungsdatum unbekannt");
        zeilen << QStringLiteral("- %1%2, %3 (eingetragen am %4)")
                      .arg(teil, datum, beleg,
                           gebucht.m_dateGebucht.toString(QStringLiteral("dd.MM.yyyy")));
    }
    return zeilen.join(u'\n');
}

int CAbrechnungsBuchung::TeileOhneAlle(const QList<CGebuchteAbrechnung>& eintraege) {
    // The split the latest posting was part of.
    const int teile = eintraege.isEmpty() ? 0 : eintraege.constLast().Teile();
    if (teile < 2 || GebuchteTeile(eintraege, teile).size() >= teile)
        return 0;
    return teile;
}

QString CAbrechnungsBuchung::FrageVorDemEinlesen(const QString& abrechnungsId) {
    const QList<CGebuchteAbrechnung> eintraege = Register().Alle(abrechnungsId);
    const QString frueher = FruehereBuchungen(eintraege);
    if (frueher.isEmpty())
        return QString();
    if (const int teile = TeileOhneAlle(eintraege); teile > 0) {
        const qsizetype gebucht = GebuchteTeile(eintraege, teile).size();
        return QStringLiteral(
                   "Von der Amazon-Abrechnung %1 %2 erst %3 von %4 Teilen gebucht:\n%5\n\n"
                   "Soll sie eingelesen werden, um die übrigen Teile zu buchen? Ein Klick auf "
                   "'Splittbuchung' bucht dann nur die fehlenden Teile.")
            .arg(abrechnungsId, gebucht == 1 ? QStringLiteral("ist") : QStringLiteral("sind"))
            .arg(gebucht)
            .arg(teile)
            .arg(frueher);
    }
    return QStringLiteral("Die Amazon-Abrechnung %1 wurde bereits gebucht:\n%2\n\n"
                          "Soll sie trotzdem noch einmal eingelesen werden?")
        .arg(abrechnungsId, frueher);
}

QString CAbrechnungsBuchung::FrageVorDemBuchen(const QString& abrechnungsId, qsizetype teile) {
    const QList<CGebuchteAbrechnung> eintraege = Register().Alle(abrechnungsId);
    if (teile > 1) {
        const qsizetype gebucht = GebuchteTeile(eintraege, static_cast<int>(teile)).size();
        if (gebucht > 0 && gebucht < teile)
            return QString();
    }
    const QString frueher = FruehereBuchungen(eintraege);
    if (frueher.isEmpty())
        return QString();
    return QStringLiteral("Die Amazon-Abrechnung %1 ist bereits im Buchungsstapel:\n%2\n\n"
                          "Soll sie wirklich noch einmal gebucht werden?")
        .arg(abrechnungsId, frueher);
}

QString CAbrechnungsBuchung::FrageVorDemErsetzen(qsizetype vorhanden,
                                                 const QString& abrechnungsId) {
    const QString liste = vorhanden == 1 ? QStringLiteral("einen Einzelverkauf")
                                         : QStringLiteral("%1 Einzelverkäufe").arg(vorhanden);
    return QStringLiteral("Die Liste enthält bereits %1. Sollen sie durch die Verkäufe der "
                          "Abrechnung %2 ersetzt werden?")
        .arg(liste, abrechnungsId);
}

QString CAbrechnungsBuchung::Eintragen(const QString& abrechnungsId, const QDate& gebucht,
                                       const QString& belegkreis, qint32 belegnummer,
                                       const QDate& buchungsdatum, const QString& teil) {
    CGebuchteAbrechnungen register_ = Register();
    CGebuchteAbrechnung eintrag;
    eintrag.m_strAbrechnungsId = abrechnungsId;
    eintrag.m_dateGebucht = gebucht;
    eintrag.m_strBelegkreis = belegkreis;
    eintrag.m_nBelegnummer = belegnummer;
    eintrag.m_dateBuchungsdatum = buchungsdatum;
    eintrag.m_strTeil = teil;
    if (register_.Eintragen(eintrag))
        return QString();
    return QStringLiteral("Die Abrechnung %1 ist gebucht, konnte aber nicht in die Liste der "
                          "gebuchten Abrechnungen eingetragen werden:\n%2\nGrund: %3\n\n"
                          "Saldino kann deshalb nicht warnen, wenn sie noch einmal eingelesen "
                          "wird.")
        .arg(abrechnungsId,
             register_.Pfad().isEmpty() ? QStringLiteral("(kein Datenordner)")
                                        : QDir::toNativeSeparators(register_.Pfad()),
             register_.Fehler());
}

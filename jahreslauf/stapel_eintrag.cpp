/*
 * Puts an entry's state and period into German words without changing the entry.
 */
#include "jahreslauf/stapel_eintrag.h"

#include <QStringList>

namespace {

QString Datum(const QDate& datum) {
    return datum.isValid() ? datum.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString Teile(const QList<int>& teile) {
    QStringList texte;
    for (int teil : teile)
        texte << QString::number(teil);
    return texte.join(QStringLiteral(", "));
}

} // namespace

QString CStapelEintrag::ZustandText() const {
    switch (m_zustand) {
    case Zustand::Neu:
        return QStringLiteral("neu");
    case Zustand::TeilweiseGebucht:
        return QStringLiteral("Teil %1 von %2 gebucht").arg(Teile(m_arrGebucht)).arg(m_nTeile);
    case Zustand::Gebucht:
        // One arg call fills all three places, so a "%1" inside a document number is not replaced
        // in turn. A comma in m_strBelege means several documents: "AZ-17, AZ-18" selects
        // "Belege".
        return QStringLiteral("gebucht am %1 (%2 %3)")
            .arg(Datum(m_dateGebucht),
                 m_strBelege.contains(u',') ? QStringLiteral("Belege") : QStringLiteral("Beleg"),
                 m_strBelege);
    case Zustand::Rueckfrage:
        return QStringLiteral("Rückfrage: ") + m_strGrund;
    case Zustand::Fehler:
        return QStringLiteral("Fehler: ") + m_strGrund;
    case Zustand::Doppelt:
    case Zustand::KeineAbrechnung:
    case Zustand::UStBericht:
        return m_strGrund;
    }
    // Reached only by a value outside the enumeration, since the switch covers each state.
    return QString();
}

QString CStapelEintrag::Zeitraum() const {
    // With only the end known the text is " – 16.12.2026"; it is empty only when both dates are
    // missing.
    if (!m_dateBeginn.isValid() && !m_dateEnde.isValid())
        return QString();
    return Datum(m_dateBeginn) + QStringLiteral(" – ") + Datum(m_dateEnde);
}

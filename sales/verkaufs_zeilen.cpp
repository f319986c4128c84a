#include "sales/verkaufs_zeilen.h"

#include <utility>

CVerkaufsZeilen::CVerkaufsZeilen(QList<CVerkaufData> alle) : m_liste(std::move(alle)) {}

CVerkaufsZeilen::CVerkaufsZeilen(QList<CVerkaufData> liste, QList<qsizetype> auswahl, QList<CVerkaufData> dazu)
    : m_liste(std::move(liste)), m_bAuswahl(true), m_auswahl(std::move(auswahl)), m_dazu(std::move(dazu)) {}

QList<CVerkaufData> CVerkaufsZeilen::Liste() const {
    if (!m_bAuswahl && m_dazu.isEmpty())
        return m_liste;
    QList<CVerkaufData> liste;
    liste.reserve(size());
    for (const CVerkaufData& verkauf : *this)
        liste.append(verkauf);
    return liste;
}

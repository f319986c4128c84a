#include "jahreslauf/stapel_rueckfragen.h"

// Even a question whose default is "Ja" is answered "Nein": nobody saw it.
bool CStapelRueckfragen::Frage(const QString& text, bool /*standardJa*/) {
    if (m_strErsteFrage.isEmpty())
        m_strErsteFrage = text;
    return false;
}

void CStapelRueckfragen::Meldung(const QString& text) {
    m_arrMeldungen << text;
}

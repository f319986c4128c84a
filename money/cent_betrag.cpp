#include "money/cent_betrag.h"

#include "money/cent_rundung.h"
#include "money/ldstring.h"

#include <cmath>
#include <cstdlib>

namespace {

using Fehler = CCentFehler;

bool IstZiffer(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool IstLeer(QChar c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

QStringView Getrimmt(QStringView text) {
    while (!text.isEmpty() && IstLeer(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && IstLeer(text.back()))
        text.chop(1);
    return text;
}

CCentErgebnis Fehlerhaft(Fehler fehler) {
    return CCentErgebnis{CCentBetrag(), fehler};
}

CCentErgebnis MitVorzeichen(std::int64_t cent, bool negativ) {
    if (cent > CCentBetrag::kGroesster)
        return Fehlerhaft(Fehler::ZuGross);
    return CCentErgebnis{CCentBetrag(negativ ? -cent : cent), Fehler::Keiner};
}

// The whole euros of a report's amount; grouping marks only between groups
// of exactly three digits. Nothing for a malformed text.
bool EurosAusBericht(QStringView ganz, QChar gruppierung, std::int64_t& euro) {
    int ziffern = 0;
    int seitMarke = -1; // digits since the last grouping mark; -1 before the first
    for (qsizetype i = 0; i < ganz.size(); ++i) {
        const QChar c = ganz[i];
        if (c == gruppierung) {
            if (i == 0 || (seitMarke >= 0 && seitMarke != 3) || (seitMarke < 0 && ziffern > 3))
                return false;
            seitMarke = 0;
            continue;
        }
        if (!IstZiffer(c))
            return false;
        if (++ziffern > 15) {
            euro = CCentBetrag::kGroesster; // too large, whatever follows
            continue;
        }
        euro = euro * 10 + (c.unicode() - u'0');
        if (seitMarke >= 0)
            ++seitMarke;
    }
    return ziffern > 0 && (seitMarke < 0 || seitMarke == 3);
}

// One or two decimals as cents; false for anything else.
bool CentDerNachkommastellen(QStringView nachkomma, std::int64_t& cent) {
    if (nachkomma.isEmpty() || nachkomma.size() > 2)
        return false;
    for (qsizetype i = 0; i < 2; ++i) {
        cent *= 10;
        if (i < nachkomma.size()) {
            if (!IstZiffer(nachkomma[i]))
                return false;
            cent += nachkomma[i].unicode() - u'0';
        }
    }
    return true;
}

} // namespace

QString CCentBetrag::Text() const {
    QString text;
    AnhaengenAn(text);
    return text;
}

void CCentBetrag::AnhaengenAn(QString& out) const {
    // Built from the right: two decimals, the comma, then groups of three.
    char puffer[40];
    int pos = sizeof puffer;
    std::uint64_t rest =
        m_nCent < 0 ? 0 - static_cast<std::uint64_t>(m_nCent) : static_cast<std::uint64_t>(m_nCent);
    puffer[--pos] = static_cast<char>('0' + rest % 10);
    rest /= 10;
    puffer[--pos] = static_cast<char>('0' + rest % 10);
    rest /= 10;
    puffer[--pos] = ',';
    int inGruppe = 0;
    do {
        if (inGruppe == 3) {
            puffer[--pos] = '.';
            inGruppe = 0;
        }
        puffer[--pos] = static_cast<char>('0' + rest % 10);
        rest /= 10;
        ++inGruppe;
    } while (rest != 0);
    if (m_nCent < 0)
        puffer[--pos] = '-';
    out += QLatin1String(puffer + pos, static_cast<qsizetype>(sizeof puffer) - pos);
}

QString CCentErgebnis::Meldung(QStringView text) const {
    switch (fehler) {
    case Fehler::Keiner:
        return QString();
    case Fehler::ZuGross:
        return QStringLiteral("Der Betrag '%1' ist zu groß, um ihn auf den Cent genau zu buchen.")
            .arg(text);
    case Fehler::KeineZahl:
        break;
    }
    return QStringLiteral("Der Betrag '%1' ist keine gültige Zahl.").arg(text);
}

CCentErgebnis CCentBetrag::AusBericht(QStringView text, CDezimalzeichen dezimal) {
    const QChar komma = dezimal == CDezimalzeichen::Komma ? u',' : u'.';
    const QChar gruppierung = dezimal == CDezimalzeichen::Komma ? u'.' : u',';
    QStringView rest = Getrimmt(text);
    const bool negativ = rest.startsWith(u'-');
    if (negativ)
        rest = rest.sliced(1);
    const qsizetype stelle = rest.indexOf(komma);
    const QStringView ganz = stelle < 0 ? rest : rest.first(stelle);
    std::int64_t euro = 0;
    std::int64_t cent = 0;
    if (!EurosAusBericht(ganz, gruppierung, euro))
        return Fehlerhaft(Fehler::KeineZahl);
    if (stelle >= 0 && !CentDerNachkommastellen(rest.sliced(stelle + 1), cent))
        return Fehlerhaft(Fehler::KeineZahl);
    if (euro > kGroesster / 100)
        return Fehlerhaft(Fehler::ZuGross);
    return MitVorzeichen(euro * 100 + cent, negativ);
}

std::optional<CCentBetrag> CCentBetrag::GenauAusEingabe(QStringView text) {
    QStringView rest = Getrimmt(text);
    bool negativ = false;
    if (!rest.isEmpty() && (rest.front() == u'-' || rest.front() == u'+')) {
        negativ = rest.front() == u'-';
        rest = rest.sliced(1);
    }
    std::int64_t cent = 0;
    int ziffern = 0;
    int nachkomma = -1; // decimals read; -1 before the comma
    for (QChar c : rest) {
        if (c == u'.' && nachkomma < 0)
            continue;
        if (c == u',' && nachkomma < 0) {
            nachkomma = 0;
            continue;
        }
        if (!IstZiffer(c) || nachkomma == 2 || ++ziffern > 17)
            return std::nullopt;
        cent = cent * 10 + (c.unicode() - u'0');
        if (nachkomma >= 0)
            ++nachkomma;
    }
    if (ziffern == 0)
        return std::nullopt;
    for (int i = nachkomma < 0 ? 0 : nachkomma; i < 2; ++i)
        cent *= 10;
    return CCentBetrag(negativ ? -cent : cent);
}

CCentErgebnis CCentBetrag::AusEingabe(QStringView text) {
    // The plain forms are read exactly; everything else goes the way of a
    // CLDString, whose reading takes any leading number.
    if (const std::optional<CCentBetrag> genau = GenauAusEingabe(text)) {
        const std::int64_t cent = genau->Cent();
        return MitVorzeichen(cent < 0 ? -cent : cent, cent < 0);
    }
    bool zahl = false;
    for (QChar c : text)
        zahl = zahl || IstZiffer(c);
    if (!zahl)
        return Fehlerhaft(Fehler::KeineZahl);
    return AusWert(CLDString::LeseBetrag(text));
}

CCentErgebnis CCentBetrag::AusWert(double wert) {
    if (!std::isfinite(wert))
        return Fehlerhaft(Fehler::KeineZahl);
    const double mitZuschlag = cent_rundung::MitZuschlag(wert);
    if (std::fabs(mitZuschlag) * 100.0 > static_cast<double>(kGroesster) + 1.0)
        return Fehlerhaft(Fehler::ZuGross);
    const auto cent = static_cast<std::int64_t>(cent_rundung::GerundeteCent(mitZuschlag));
    return MitVorzeichen(cent, std::signbit(mitZuschlag));
}

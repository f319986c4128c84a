#include "settlement/zeilen_regeln_leser.h"

#include "platform/program_path.h"
#include "platform/text_decoding.h"
#include "settlement/import_dateien.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

using Abschnitt = CZeilenRegeln::Abschnitt;
using Spalte = CZeilenBedingung::Spalte;
using Vergleich = CZeilenBedingung::Vergleich;

struct Antwort {
    const char16_t* wort; // as the file writes it
    int wert;
};

struct AbschnittsArt {
    Abschnitt abschnitt;
    const char16_t* name;
    std::initializer_list<Antwort> antworten;
};

constexpr AbschnittsArt kAbschnitte[] = {
    {Abschnitt::Zeilenart,
     u"Zeilenart",
     {{u"Bestellung", int(CZeilenart::Bestellung)},
      {u"Erstattung", int(CZeilenart::Erstattung)},
      {u"Rückbelastung", int(CZeilenart::Rueckbelastung)},
      {u"A-bis-z-Garantie", int(CZeilenart::AzGarantie)},
      {u"Liquidation", int(CZeilenart::Liquidation)},
      {u"Einbehalt", int(CZeilenart::Einbehalt)},
      {u"Werbekosten", int(CZeilenart::Werbekosten)},
      {u"Amazon-Erstattung", int(CZeilenart::ErstattungAmazon)},
      {u"Gebühr", int(CZeilenart::Gebuehr)},
      {u"Klärung", int(CZeilenart::Klaerung)}}},
    {Abschnitt::Artikelteil,
     u"Artikelteil",
     {{u"Preis", int(CArtikelteil::Preis)},
      {u"Versand", int(CArtikelteil::Versand)},
      {u"Gebühr", int(CArtikelteil::Gebuehr)}}},
    {Abschnitt::Liquidationsteil,
     u"Liquidationsteil",
     {{u"Preis", int(CArtikelteil::Preis)}, {u"Gebühr", int(CArtikelteil::Gebuehr)}}},
    {Abschnitt::Umsatzsteuer,
     u"Umsatzsteuer",
     {{u"Netto", int(CSteueranteil::Netto)},
      {u"Steuer", int(CSteueranteil::Steuer)},
      {u"Einbehalten", int(CSteueranteil::Einbehalten)},
      {u"Keiner", int(CSteueranteil::Keiner)}}},
};

const AbschnittsArt& ArtDes(Abschnitt abschnitt) {
    return kAbschnitte[static_cast<int>(abschnitt)];
}

// A word as it is compared: case folded, umlauts as the ASCII keyboard writes them.
QString Schluessel(QStringView wort) {
    QString s = wort.toString().toCaseFolded();
    s.replace(u'ä', QLatin1String("ae"));
    s.replace(u'ö', QLatin1String("oe"));
    s.replace(u'ü', QLatin1String("ue"));
    s.replace(u'ß', QLatin1String("ss"));
    return s;
}

bool IstAscii(QStringView wort) {
    return std::all_of(wort.begin(), wort.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool IstWort(QStringView wort, const char16_t* gesucht) {
    const QStringView such(gesucht);
    // Most words of a rules file are plain ASCII, and every line compares
    // several; those need no folded copies.
    if (IstAscii(wort) && IstAscii(such))
        return wort.compare(such, Qt::CaseInsensitive) == 0;
    // A key begins with its word's first letter, folded, when that letter is
    // ASCII: most names of kinds differ there already.
    if (!wort.isEmpty() && !such.isEmpty() && wort.front().unicode() < 0x80 &&
        such.front().unicode() < 0x80 && wort.front().toCaseFolded() != such.front().toCaseFolded())
        return false;
    return Schluessel(wort) == Schluessel(such);
}

QString Zitat(QStringView wort) {
    return u'„' + wort.toString() + u'“';
}

QString Aufzaehlung(const QStringList& teile) {
    if (teile.size() < 2)
        return teile.join(QString());
    return teile.first(teile.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" und ") +
           teile.last();
}

// Thrown inside the reading of one line; the reader turns it into its result.
struct Fehler {
    QString text;
};

// One line, read from left to right.
class Zeile {
public:
    explicit Zeile(QStringView text) : m_text(text) {}

    // Nothing more but perhaps a comment.
    bool AmEnde() {
        LeerzeichenUebergehen();
        return m_pos >= m_text.size() || m_text[m_pos] == u'#';
    }

    // The next word: up to a blank or a quote; empty at the end.
    QStringView Wort() {
        if (AmEnde())
            return {};
        const qsizetype anfang = m_pos;
        while (m_pos < m_text.size() && !m_text[m_pos].isSpace() && m_text[m_pos] != u'"')
            ++m_pos;
        return m_text.sliced(anfang, m_pos - anfang);
    }

    bool StehtAnfuehrungszeichen() { return !AmEnde() && m_text[m_pos] == u'"'; }

    // The text between two double quotes; the caller saw the first.
    std::optional<QStringView> InAnfuehrungszeichen() {
        const qsizetype anfang = m_pos + 1;
        const qsizetype ende = m_text.indexOf(u'"', anfang);
        if (ende < 0)
            return std::nullopt;
        m_pos = ende + 1;
        return m_text.sliced(anfang, ende - anfang);
    }

    QStringView Rest() {
        LeerzeichenUebergehen();
        return m_text.sliced(m_pos);
    }

private:
    void LeerzeichenUebergehen() {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

Abschnitt AbschnittAus(QStringView zeile) {
    if (!zeile.endsWith(u']'))
        throw Fehler{
            QStringLiteral("Die Abschnittszeile %1 endet nicht mit „]“.").arg(Zitat(zeile))};
    const QStringView name = zeile.sliced(1, zeile.size() - 2).trimmed();
    QStringList bekannt;
    for (const AbschnittsArt& art : kAbschnitte) {
        if (IstWort(name, art.name))
            return art.abschnitt;
        bekannt << u'[' + QString::fromUtf16(art.name) + u']';
    }
    throw Fehler{QStringLiteral("Einen Abschnitt %1 gibt es nicht; bekannt sind %2.")
                     .arg(Zitat(zeile), Aufzaehlung(bekannt))};
}

int AntwortAus(QStringView wort, Abschnitt abschnitt) {
    const AbschnittsArt& art = ArtDes(abschnitt);
    QStringList moeglich;
    for (const Antwort& antwort : art.antworten) {
        if (IstWort(wort, antwort.wort))
            return antwort.wert;
        moeglich << QString::fromUtf16(antwort.wort);
    }
    throw Fehler{QStringLiteral("%1 ist keine Art des Abschnitts [%2]; möglich sind %3.")
                     .arg(Zitat(wort), QString::fromUtf16(art.name), Aufzaehlung(moeglich))};
}

Spalte SpalteAus(Zeile& zeile, QStringView wort) {
    if (wort.isEmpty())
        throw Fehler{QStringLiteral("Es fehlt eine Bedingung: eine Spalte, „ist“ oder "
                                    "„enthält“ und ein Name in Anführungszeichen.")};
    if (IstWort(wort, u"transaction-type"))
        return Spalte::Transaktionsart;
    if (IstWort(wort, u"amount-type"))
        return Spalte::Betragsart;
    if (IstWort(wort, u"amount-description"))
        return Spalte::Beschreibung;
    if (IstWort(wort, u"eine")) {
        const QStringView spalte = zeile.Wort();
        if (IstWort(spalte, u"Spalte"))
            return Spalte::Eine;
        throw Fehler{QStringLiteral("Nach „eine“ muss „Spalte“ stehen, nicht %1.")
                         .arg(spalte.isEmpty() ? QStringLiteral("nichts") : Zitat(spalte))};
    }
    throw Fehler{QStringLiteral("%1 ist keine Spalte, nach der eine Regel fragen kann; möglich "
                                "sind transaction-type, amount-type, amount-description und "
                                "„eine Spalte“.")
                     .arg(Zitat(wort))};
}

Vergleich VergleichAus(QStringView wort, QStringView spalte) {
    if (IstWort(wort, u"ist"))
        return Vergleich::Ist;
    if (IstWort(wort, u"enthält"))
        return Vergleich::Enthaelt;
    throw Fehler{QStringLiteral("Nach %1 muss „ist“ oder „enthält“ stehen, nicht %2.")
                     .arg(Zitat(spalte), wort.isEmpty() ? QStringLiteral("nichts") : Zitat(wort))};
}

QString NameAus(Zeile& zeile, QStringView vergleich) {
    if (!zeile.StehtAnfuehrungszeichen()) {
        const QStringView rest = zeile.Rest();
        throw Fehler{
            QStringLiteral("Nach %1 muss Amazons Name in Anführungszeichen stehen, etwa "
                           "\"Order\"; hier steht %2.")
                .arg(Zitat(vergleich), rest.isEmpty() ? QStringLiteral("nichts") : Zitat(rest))};
    }
    const std::optional<QStringView> name = zeile.InAnfuehrungszeichen();
    if (!name)
        throw Fehler{QStringLiteral("Das Anführungszeichen vor %1 wird nicht geschlossen.")
                         .arg(Zitat(zeile.Rest().sliced(1)))};
    if (name->trimmed().isEmpty())
        throw Fehler{QStringLiteral("Zwischen den Anführungszeichen steht kein Name.")};
    return name->toString();
}

CZeilenBedingung BedingungAus(Zeile& zeile) {
    const QStringView spaltenwort = zeile.Wort();
    const Spalte spalte = SpalteAus(zeile, spaltenwort);
    const QStringView vergleichswort = zeile.Wort();
    const Vergleich vergleich = VergleichAus(vergleichswort, spaltenwort);
    return CZeilenBedingung::Aus(spalte, vergleich, NameAus(zeile, vergleichswort));
}

CZeilenRegel RegelAus(QStringView text, Abschnitt abschnitt) {
    Zeile zeile(text);
    CZeilenRegel regel;
    const QStringView art = zeile.Wort();
    regel.m_nAntwort = AntwortAus(art, abschnitt);
    const QStringView wenn = zeile.Wort();
    if (!IstWort(wenn, u"wenn"))
        throw Fehler{QStringLiteral("Nach der Art %1 muss „wenn“ stehen, nicht %2.")
                         .arg(Zitat(art), wenn.isEmpty() ? QStringLiteral("nichts") : Zitat(wenn))};
    regel.m_arrBedingungen.append(BedingungAus(zeile));
    while (!zeile.AmEnde()) {
        const QStringView und = zeile.Wort();
        if (!IstWort(und, u"und"))
            throw Fehler{QStringLiteral("Nach dem Namen \"%1\" steht %2; eine weitere Bedingung "
                                        "wird mit „und“ angehängt, ein Kommentar beginnt mit #.")
                             .arg(regel.m_arrBedingungen.last().m_strName,
                                  Zitat(und.isEmpty() ? zeile.Rest() : und))};
        regel.m_arrBedingungen.append(BedingungAus(zeile));
    }
    return regel;
}

} // namespace

CZeilenRegelnLeser::Ergebnis CZeilenRegelnLeser::Lesen(const QByteArray& bytes) {
    const QString text = platform::DecodeFileText(bytes);
    Ergebnis ergebnis;
    std::optional<Abschnitt> abschnitt;
    int nummer = 0;
    try {
        for (QStringView zeile : QStringView(text).tokenize(u'\n')) {
            ++nummer;
            zeile = zeile.trimmed();
            if (zeile.isEmpty() || zeile.startsWith(u'#'))
                continue;
            if (zeile.startsWith(u'[')) {
                abschnitt = AbschnittAus(zeile);
                continue;
            }
            if (!abschnitt)
                throw Fehler{QStringLiteral("Die Regel steht vor dem ersten Abschnitt; darüber "
                                            "gehört eine Zeile wie [Zeilenart].")};
            CZeilenRegel regel = RegelAus(zeile, *abschnitt);
            regel.m_nZeile = nummer;
            ergebnis.m_regeln.Anhaengen(*abschnitt, std::move(regel));
        }
    } catch (const Fehler& fehler) {
        ergebnis.m_regeln = CZeilenRegeln();
        ergebnis.m_nFehlerZeile = nummer;
        ergebnis.m_strFehler = fehler.text;
        return ergebnis;
    }
    ergebnis.m_bGelesen = true;
    return ergebnis;
}

namespace {

QString Pfad(const QString& datei) {
    return QDir::toNativeSeparators(datei);
}

// The rules of the file, or in meldung why not.
std::optional<CZeilenRegeln> AusDatei(const QString& datei, QString& meldung) {
    const CImportDateien::Inhalt inhalt =
        CImportDateien::Lesen(datei, CImportDateien::Art::Unbekannt);
    if (!inhalt.m_bGelesen) {
        meldung = QStringLiteral("Die Datei '%1' lässt sich nicht lesen. %2")
                      .arg(Pfad(datei), inhalt.m_strFehler);
        return std::nullopt;
    }
    CZeilenRegelnLeser::Ergebnis gelesen = CZeilenRegelnLeser::Lesen(inhalt.m_bytes);
    if (!gelesen.m_bGelesen) {
        meldung = QStringLiteral("Die Datei '%1' enthält in Zeile %2 eine fehlerhafte Regel: %3")
                      .arg(Pfad(datei))
                      .arg(gelesen.m_nFehlerZeile)
                      .arg(gelesen.m_strFehler);
        return std::nullopt;
    }
    return std::move(gelesen.m_regeln);
}

} // namespace

CZeilenRegelnLeser::Geladen CZeilenRegelnLeser::Laden(const QString& mitgelieferteDatei,
                                                      const QString& eigeneDatei) {
    Geladen geladen;
    QStringList fehler;
    for (const QString& datei : {eigeneDatei, mitgelieferteDatei}) {
        // A missing copy is the normal case, a missing shipped file changes
        // nothing: the built-in rules are the shipped ones.
        if (datei.isEmpty() || !QFileInfo::exists(datei))
            continue;
        QString meldung;
        if (std::optional<CZeilenRegeln> regeln = AusDatei(datei, meldung)) {
            geladen.m_regeln = std::move(*regeln);
            geladen.m_strDatei = datei;
            break;
        }
        fehler << meldung;
    }
    if (geladen.m_strDatei.isEmpty())
        geladen.m_regeln = CZeilenRegeln::Standard();
    if (fehler.isEmpty())
        return geladen;
    const QString statt = geladen.m_strDatei.isEmpty()
                              ? QStringLiteral("den eingebauten Regeln, die Saldino mitbringt,")
                              : QStringLiteral("den Regeln aus '%1'").arg(Pfad(geladen.m_strDatei));
    geladen.m_strMeldung =
        fehler.join(QStringLiteral("\n\n")) +
        QStringLiteral("\n\nSaldino ordnet die Zeilen der Amazon-Abrechnungen deshalb nach %1 "
                       "zu. Die Datei bleibt unverändert; nach ihrer Berichtigung gilt sie beim "
                       "nächsten Start.")
            .arg(statt);
    return geladen;
}

CZeilenRegelnLeser::Geladen
CZeilenRegelnLeser::LadenNebenEinstellungen(const QString& settingsPath) {
    const QString name = QString::fromUtf16(kDateiname);
    const QString eigene =
        settingsPath.isEmpty() ? QString() : QFileInfo(settingsPath).absolutePath() + u'/' + name;
    const QString mitgeliefert =
        ProgramPath().InitFailed() ? QString() : QString(ProgramPath().GetProgramFilePath(name));
    return Laden(mitgeliefert, eigene);
}

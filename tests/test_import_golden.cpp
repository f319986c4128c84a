// What an import books, kept as text beside its report: each folder of
// tests/data/golden holds a settlement report (abrechnung.txt), at times
// Amazon's VAT report (ustbericht.csv) and settings that differ from the
// shipped ones (einstellungen.ini), and the plan the import makes of them,
// printed (erwartet.txt). One case per folder; a new folder is a new case.
//
//     SALDINO_GOLDEN_NEU=1 ctest -R import_golden
//
// writes erwartet.txt of every case anew from what the import books now;
// `git diff tests/data/golden` then shows what a change of the import did.
//
// Whatever the expected text says, every booking of a plan must balance,
// the last part must book the payout and the transit account must net to
// 0,00: a blindly written expected file cannot hide those.
#include "money/cent_betrag.h"
#include "posting/account_number.h"
#include "posting/booking_text.h"
#include "posting/buchungsplan.h"
#include "sales/reconciliation.h"
#include "sales/sale_numbering.h"
#include "sales/verkauf_betraege.h"
#include "settings/amazon_einstellungen.h"
#include "settings/presets.h"
#include "settlement/abrechnungs_leser.h"
#include "settlement/abrechnungs_uebernahme.h"
#include "settlement/differenz_zeile.h"
#include "settlement/import_dateien.h"
#include "settlement/import_hinweise.h"
#include "settlement/import_konten_vorgabe.h"
#include "settlement/monatsteilung.h"
#include "settlement/ust_behandlung.h"
#include "settlement/ust_bericht_leser.h"
#include "settlement/zeilen_regeln_leser.h"
#include "support/qt_printers.h"
#include "support/temp_environment.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>

namespace {

const QString kGoldenOrdner = QStringLiteral(SALDINO_SOURCE_DIR "/tests/data/golden");
const QString kErwartet = QStringLiteral("erwartet.txt");
const QString kEinstellungen = QStringLiteral("einstellungen.ini");
const char* const kNeuSchreiben = "SALDINO_GOLDEN_NEU";

QStringList Faelle() {
    return QDir(kGoldenOrdner).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// The reports of a case: every file but the expected text and the settings,
// told apart by their content as the import tells them.
QStringList Berichte(const QDir& ordner) {
    QStringList pfade;
    for (const QString& name : ordner.entryList(QDir::Files, QDir::Name))
        if (name != kErwartet && name != kEinstellungen)
            pfade << ordner.filePath(name);
    return pfade;
}

// The shipped settings.ini with each "Schlüssel=Wert" of the case's
// einstellungen.ini in place of the shipped line of that key, so that a
// case names only what it changes and follows the shipped file otherwise.
// Empty when the snippet names a key the shipped file lacks.
QString EinstellungenSchreiben(const QDir& ordner, const QTemporaryDir& ziel) {
    QString text = QString::fromUtf8(
        ReadFileBytes(QStringLiteral(SALDINO_SOURCE_DIR "/resources/settings.ini")));
    const QString snippet = QString::fromUtf8(ReadFileBytes(ordner.filePath(kEinstellungen)));
    for (const QString& zeile : snippet.split(u'\n')) {
        const QString z = zeile.trimmed();
        if (z.isEmpty() || z.startsWith(u';') || z.startsWith(u'#') || z.startsWith(u'['))
            continue;
        const QString schluessel = z.section(u'=', 0, 0);
        QStringList zeilen = text.split(u'\n');
        bool ersetzt = false;
        for (QString& alt : zeilen)
            if (!ersetzt && alt.startsWith(schluessel + u'=')) {
                alt = z;
                ersetzt = true;
            }
        if (!ersetzt) {
            ADD_FAILURE() << "einstellungen.ini: the shipped settings.ini has no key "
                          << schluessel.toStdString();
            return {};
        }
        text = zeilen.join(u'\n');
    }
    const QString pfad = ziel.filePath(QStringLiteral("settings.ini"));
    EXPECT_TRUE(WriteFileBytes(pfad, text.toUtf8()));
    return pfad;
}

CZeilenRegeln MitgelieferteRegeln() {
    const CZeilenRegelnLeser::Ergebnis regeln = CZeilenRegelnLeser::Lesen(
        ReadFileBytes(QStringLiteral(SALDINO_SOURCE_DIR "/resources/amazon-zeilenarten.txt")));
    EXPECT_TRUE(regeln.m_bGelesen) << regeln.m_strFehler.toStdString();
    return regeln.m_regeln;
}

// What the main dialog takes over from the files and books: the steps of
// its import (read, map, the difference line after "Ja") and of its
// posting button (the fields' header, the months, the plan), without the
// boxes. The header's amounts are the fields' texts, summed as the dialog
// sums them; no document circle is chosen and the day of entry is left to
// the posting.
struct Import {
    QString m_strFehler; // why the files were not read, as the dialog would say it
    CAbrechnungsUebernahme m_uebernahme;
    QList<CVerkaufData> m_arrVerkaeufe;
    CVerkaufBetraege m_betraege;
    CAbgleichSummen m_summen;
    QString m_strHinweise;
    CBuchungsplan m_plan;
};

std::optional<CAbrechnungsUebernahme> Einlesen(const QStringList& pfade,
                                               const CImportKonten& konten, QString& fehler) {
    const CImportDateien dateien = CImportDateien::Zuordnen(pfade);
    if (!dateien.m_strFehler.isEmpty()) {
        fehler = dateien.m_strFehler;
        return std::nullopt;
    }
    const CAbrechnungsLeser::Ergebnis gelesen =
        CAbrechnungsLeser::LesenDatei(dateien.m_strAbrechnung);
    if (!gelesen.m_bGelesen) {
        fehler = gelesen.m_strFehler;
        return std::nullopt;
    }
    std::optional<CUStBericht> bericht;
    if (!dateien.m_strUStBericht.isEmpty()) {
        CUStBerichtLeser::Ergebnis ust = CUStBerichtLeser::LesenDatei(dateien.m_strUStBericht);
        if (!ust.m_bGelesen) {
            fehler = ust.m_strFehler;
            return std::nullopt;
        }
        bericht = std::move(ust.m_bericht);
    }
    return CAbrechnungsUebernahme::Aus(gelesen.m_abrechnung, konten, bericht ? &*bericht : nullptr);
}

Import Importieren(const QDir& ordner) {
    Import import;
    const QTemporaryDir temp;
    const QString settingsPath = EinstellungenSchreiben(ordner, temp);
    if (settingsPath.isEmpty())
        return import;
    const CAmazonEinstellungen einstellungen = ReadAmazonEinstellungen(settingsPath);
    CImportKonten konten =
        CImportKontenVorgabe::Aus(einstellungen, ReadDefaultAccount(settingsPath));
    konten.m_zeilenRegeln = MitgelieferteRegeln();
    std::optional<CAbrechnungsUebernahme> u =
        Einlesen(Berichte(ordner), konten, import.m_strFehler);
    if (!u)
        return import;
    import.m_uebernahme = *u;
    import.m_strHinweise = CImportHinweise::Text(*u, einstellungen);
    import.m_arrVerkaeufe = u->m_arrVerkaeufe;
    if (u->DifferenzCent() != 0) {
        CVerkaufData differenz = CDifferenzZeile::Verkauf(u->DifferenzCent(), einstellungen);
        differenz.m_nVerkaufNr =
            GetSaleNumber(import.m_arrVerkaeufe, differenz.m_strBuchungstext, -1);
        import.m_arrVerkaeufe.append(differenz);
    }

    // "Ich habe eine USt.-Id" empties the VAT percent, as its check box does.
    const CLDString ust = einstellungen.m_nUStId != 0 ? CLDString(QStringLiteral("0,00"))
                                                      : einstellungen.m_ldUStLuxemburg;
    import.m_betraege.Recompute(import.m_arrVerkaeufe, ust);
    import.m_summen = BerechneAbgleich(
        u->m_strUeberwiesen, import.m_betraege.SummeNetto(), import.m_betraege.SummeGebuehren(),
        ZahlDerVerkaeufeMitFesterGebuehr(import.m_arrVerkaeufe), ust,
        einstellungen.m_nPowerseller != 0 ? CLDString(0.0) : einstellungen.m_ldFesteGebuehr);

    BookingHeader kopf;
    kopf.buchungsdatum = CImportHinweise::Buchungsdatum(*u);
    kopf.hauptbuchungstext = QStringLiteral("Amazon-Abrechnung ") + u->m_strAbrechnungsId;
    kopf.ueberwiesen = u->m_strUeberwiesen;
    kopf.geldkonto = AccountNumber(einstellungen.m_strGeldkonto);
    kopf.summeGebuehren = import.m_summen.summeGebuehren;
    kopf.gegenkonto =
        AccountNumber(CUStBehandlung::GebuehrenkontoImport(einstellungen, u->m_dateEnde));
    const QList<CBuchungsTeil> teile = CMonatsteilung::TeileDerBuchung(
        import.m_arrVerkaeufe, u->m_strAbrechnungsId, kopf, einstellungen.m_nNachMonatenTeilen != 0,
        AccountNumber(einstellungen.m_strUebertragskonto), ust);
    import.m_plan = CMonatsteilung::Plan(teile, u->m_strAbrechnungsId, ust);
    return import;
}

QString Eingerueckt(const QString& text) {
    QStringList zeilen = text.split(u'\n');
    for (QString& zeile : zeilen)
        zeile = zeile.isEmpty() ? zeile : QStringLiteral("    ") + zeile;
    return zeilen.join(u'\n');
}

// The list as the dialog shows it: what each row books, on which account,
// under which VAT treatment and month.
QString ListeAlsText(const Import& import) {
    QString text = QStringLiteral("Liste (Nr | Buchungstext | Konto | USt | Monat | Brutto | "
                                  "Gebühren | Summe)\n");
    for (qsizetype i = 0; i < import.m_arrVerkaeufe.size(); ++i) {
        const CVerkaufData& v = import.m_arrVerkaeufe[i];
        text += QStringLiteral("    %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8\n")
                    .arg(VerkaufNrText(v.m_nVerkaufNr), v.m_strBuchungstext, v.m_strKonto,
                         v.UStAngabe().Kurztext(), v.MonatText(), import.m_betraege.BruttoText(i),
                         import.m_betraege.GebuehrenText(i), import.m_betraege.NettoText(i));
    }
    return text;
}

QString BuchungAlsText(const CPlanBuchung& b) {
    const QString monat = b.m_dateMonat.isValid()
                              ? b.m_dateMonat.toString(QStringLiteral("MM.yyyy"))
                              : QStringLiteral("-");
    return QStringLiteral("Buchung %1, Monat %2, Geldkonto %3, Betrag %4, Summe der Zeilen %5\n")
               .arg(b.Kennung(), monat, QString::number(b.m_nGeldkonto), b.m_betrag.Text(),
                    b.SummeDerZeilen().Text()) +
           Eingerueckt(CBookingText::Drucken(b)) + u'\n';
}

QString AlsText(const QString& fall, const Import& import) {
    QString text = QStringLiteral("# Was der Import von tests/data/golden/%1 bucht. Neu schreiben: "
                                  "SALDINO_GOLDEN_NEU=1 ctest -R import_golden\n")
                       .arg(fall);
    if (!import.m_strFehler.isEmpty())
        return text + QStringLiteral("Nicht eingelesen:\n") + Eingerueckt(import.m_strFehler) +
               u'\n';
    const CAbrechnungsUebernahme& u = import.m_uebernahme;
    text += QStringLiteral("Abrechnung %1, %2 bis %3, Auszahlung %4 am %5, Summe der Zeilen %6\n")
                .arg(u.m_strAbrechnungsId, u.m_dateBeginn.toString(QStringLiteral("dd.MM.yyyy")),
                     u.m_dateEnde.toString(QStringLiteral("dd.MM.yyyy")), u.m_strUeberwiesen,
                     u.m_dateEinzahlung.toString(QStringLiteral("dd.MM.yyyy")),
                     CCentBetrag(u.m_nSummeZeilenCent).Text());
    if (!import.m_strHinweise.isEmpty())
        text += QStringLiteral("Hinweis nach dem Einlesen:\n") + Eingerueckt(import.m_strHinweise) +
                u'\n';
    if (u.DifferenzCent() != 0)
        text += QStringLiteral("Differenz %1 gebucht (Antwort Ja)\n")
                    .arg(CCentBetrag(u.DifferenzCent()).Text());
    text += ListeAlsText(import);
    text += QStringLiteral("Summe der Summen %1, Gebühren %2, Restbetrag %3\n")
                .arg(QString(import.m_summen.summeSummen), QString(import.m_summen.summeGebuehren),
                     QString(import.m_summen.restbetrag));
    for (const CPlanBuchung& b : import.m_plan.m_arrBuchungen)
        text += u'\n' + BuchungAlsText(b);
    return text;
}

// Where two texts part, with a few lines around it: the whole of two plans
// side by side hides the one line that differs.
std::string Unterschied(const QString& erwartet, const QString& ist) {
    const QStringList e = erwartet.split(u'\n');
    const QStringList i = ist.split(u'\n');
    qsizetype n = 0;
    while (n < e.size() && n < i.size() && e[n] == i[n])
        ++n;
    std::string out = "first difference in line " + std::to_string(n + 1) + ":\n";
    for (qsizetype k = std::max<qsizetype>(0, n - 2); k < n + 3; ++k) {
        if (k < e.size())
            out += "  erwartet: " + e[k].toStdString() + "\n";
        if (k < i.size())
            out += "  ist:      " + i[k].toStdString() + "\n";
    }
    return out;
}

// The rules of a plan that hold for every settlement, whatever the expected
// text says: each booking balances, the last part books the payout on the
// money account, and the transit account nets to 0,00.
void PruefeRegeln(const Import& import) {
    const QList<CPlanBuchung>& teile = import.m_plan.m_arrBuchungen;
    ASSERT_FALSE(teile.isEmpty());
    CCentBetrag transit;
    for (const CPlanBuchung& b : teile) {
        EXPECT_EQ(b.SummeDerZeilen(), b.m_betrag) << "Buchung " << b.Kennung().toStdString();
        if (b.m_nTeil < b.m_nTeile)
            transit += b.m_betrag;
        for (const CPlanZeile& z : b.m_arrZeilen)
            if (z.m_art == CPlanZeile::Art::Uebertrag)
                transit -= z.m_betrag;
    }
    EXPECT_EQ(teile.constLast().m_betrag, CCentBetrag(import.m_uebernahme.m_nGesamtbetragCent));
    EXPECT_TRUE(transit.IstNull()) << transit.Text().toStdString();
    EXPECT_EQ(QString(import.m_summen.restbetrag), QStringLiteral("0,00"));
}

class ImportGolden : public ::testing::TestWithParam<QString> {};

TEST_P(ImportGolden, BooksThePlanOfItsExpectedText) {
    const QDir ordner(kGoldenOrdner + u'/' + GetParam());
    const Import import = Importieren(ordner);
    const QString ist = AlsText(GetParam(), import);
    const QString pfad = ordner.filePath(kErwartet);
    if (qEnvironmentVariableIsSet(kNeuSchreiben)) {
        ASSERT_TRUE(WriteFileBytes(pfad, ist.toUtf8()));
        std::cout << "[ neu      ] " << pfad.toStdString() << "\n";
    } else {
        ASSERT_TRUE(QFileInfo::exists(pfad)) << pfad.toStdString() << " is missing; write it with "
                                             << kNeuSchreiben << "=1 ctest -R import_golden";
        const QString erwartet = QString::fromUtf8(ReadFileBytes(pfad));
        EXPECT_TRUE(erwartet == ist)
            << pfad.toStdString() << " differs from what the import books now; "
            << Unterschied(erwartet, ist) << "If the change is meant, write it anew with "
            << kNeuSchreiben << "=1 ctest -R import_golden and look at git diff.";
    }
    if (import.m_strFehler.isEmpty())
        PruefeRegeln(import);
}

// Named so that `ctest -R import_golden` finds every case.
INSTANTIATE_TEST_SUITE_P(import_golden, ImportGolden, ::testing::ValuesIn(Faelle()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             return info.param.toStdString();
                         });

TEST(ImportGoldenFaelle, EveryCaseHasASettlementReport) {
    ASSERT_FALSE(Faelle().isEmpty()) << kGoldenOrdner.toStdString();
    for (const QString& fall : Faelle())
        EXPECT_TRUE(
            QFileInfo::exists(kGoldenOrdner + u'/' + fall + QStringLiteral("/abrechnung.txt")))
            << fall.toStdString();
}

} // namespace

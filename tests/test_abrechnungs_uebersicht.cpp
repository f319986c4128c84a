// The Übersicht of a pound settlement across the end of March, from the plan
// the posting books once it is converted: each converted line's original
// amount, currency and rate beside its euros, per month and for the whole,
// and the line of the exchange difference; the same settlement in euros
// keeps the table as it was.
#include "dialogs/uebersicht_dlg.h"
#include "settings/amazon_einstellungen.h"
#include "settlement/abrechnungs_leser.h"
#include "settlement/abrechnungs_uebersicht.h"
#include "settlement/abrechnungs_umrechnung.h"
#include "settlement/abrechnungs_zuordnung.h"
#include "settlement/fremdwaehrungs_plan.h"
#include "settlement/import_konten_vorgabe.h"
#include "settlement/monatsteilung.h"

#include "support/pfund_bericht.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using Art = CUebersichtsPosten::Art;

const CLDString kUSt(QStringLiteral("0,00"));
const QString kId = QStringLiteral("11223344556");

using testreport::Kurs;

// Two orders in March, one in April, fees in both and a subscription in
// April, read and converted at 0,8500 (March) and 0,8612 (April).
CAbrechnung GbpAbrechnung() {
    return testreport::PfundAbrechnungUmgerechnet();
}

QList<CBuchungsTeil> TeileDerListe(const QList<CVerkaufData>& verkaeufe) {
    return testreport::TeileDerListe(verkaeufe, kUSt);
}

class UebersichtInPfund : public ::testing::Test {
protected:
    void SetUp() override {
        m_abrechnung = GbpAbrechnung();
        m_teile = TeileDerListe(CAbrechnungsZuordnung::Verkaeufe(m_abrechnung, m_konten));
        m_plan = CMonatsteilung::Plan(m_teile, kId, kUSt);
        CAbrechnungsUmrechnung::BetraegeTauschen(m_abrechnung);
        const CBuchungsplan original = CMonatsteilung::Plan(
            TeileDerListe(CAbrechnungsZuordnung::Verkaeufe(m_abrechnung, m_konten)), kId, kUSt);
        CAbrechnungsUmrechnung::BetraegeTauschen(m_abrechnung);
        m_euroPlan = m_plan;
        const CFremdwaehrungsPlan::Eingabe e =
            CFremdwaehrungsPlan::Aus(m_abrechnung, CCentBetrag(130000), 2150, 2660);
        ASSERT_EQ(CFremdwaehrungsPlan::Anwenden(m_plan, original, e), QString());
        ASSERT_EQ(m_plan.m_arrBuchungen.size(), 2);
    }

    const CImportKonten m_konten =
        CImportKontenVorgabe::Aus(CAmazonEinstellungen(), QStringLiteral("8400"));
    CAbrechnung m_abrechnung;
    QList<CBuchungsTeil> m_teile;
    CBuchungsplan m_plan;     // converted, as the posting books it
    CBuchungsplan m_euroPlan; // the list's euros, unconverted
};

const CUebersichtsPosten* Finde(const CUebersichtsTeil& teil, Art art, const QString& konto) {
    for (const CUebersichtsPosten& p : teil.m_arrPosten)
        if (p.m_art == art && p.m_strKonto == konto)
            return &p;
    return nullptr;
}

// Each month shows the originals of its lines at its one rate, and they add
// up to the originals the plan books; the whole sums both months' originals
// with both rates.
TEST_F(UebersichtInPfund, ConvertedLinesShowTheirOriginalsAtTheirMonthsRate) {
    const CAbrechnungsUebersicht u = CAbrechnungsUebersicht::Aus(m_teile, m_plan, kUSt, m_konten);
    ASSERT_EQ(u.m_arrMonate.size(), 2);
    const CKurs monatskurs[] = {Kurs("0,8500"), Kurs("0,8612")};
    for (qsizetype t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        qint64 geplant = 0; // the originals of the part's converted lines
        for (const CPlanZeile& zeile : m_plan.m_arrBuchungen[t].m_arrZeilen)
            if (zeile.IstUmgerechnet())
                geplant += zeile.m_originalBetrag.Cent();
        qint64 gezeigt = 0;
        for (const CUebersichtsPosten& p : u.m_arrMonate[t].m_arrPosten) {
            if (!p.ZeigtOriginal())
                continue;
            EXPECT_EQ(p.m_strOriginalWaehrung, QStringLiteral("GBP"));
            EXPECT_EQ(p.m_arrKurse, QList<CKurs>{monatskurs[t]})
                << p.m_strBezeichnung.toStdString();
            // The fee line is shown twice: by category (no original) and by account.
            gezeigt += p.m_nOriginalCent;
        }
        EXPECT_EQ(gezeigt, geplant);
    }
    // March's fees at 0,85, April's commission and subscription at 0,8612.
    const CUebersichtsPosten* maerz = Finde(u.m_arrMonate[0], Art::GebuehrenKonto, "3100");
    const CUebersichtsPosten* gesamt = Finde(u.m_gesamt, Art::GebuehrenKonto, "3100");
    ASSERT_TRUE(maerz && gesamt);
    EXPECT_EQ(maerz->m_nOriginalCent, -18518);
    EXPECT_EQ(gesamt->m_nOriginalCent, -18518 - 1501 - 2500);
    EXPECT_EQ(gesamt->m_arrKurse, (QList<CKurs>{monatskurs[0], monatskurs[1]}));
    EXPECT_EQ(gesamt->m_nBruttoCent,
              m_plan.m_arrBuchungen[0].m_arrZeilen.last().m_betrag.Cent() +
                  m_plan.m_arrBuchungen[1].m_arrZeilen.last().m_betrag.Cent());
}

// The euros the bank credited are the payout; what the converted lines do
// not reach of them is the exchange difference's own row, in euros only,
// and every row of the whole adds up to the payout.
TEST_F(UebersichtInPfund, TheExchangeDifferenceIsARowOfItsOwnAndThePayoutTheBanksEuros) {
    const CAbrechnungsUebersicht u = CAbrechnungsUebersicht::Aus(m_teile, m_plan, kUSt, m_konten);
    EXPECT_EQ(u.m_gesamt.m_nAuszahlungCent, 130000);
    const CPlanZeile* differenz = nullptr;
    for (const CPlanZeile& zeile : m_plan.m_arrBuchungen[1].m_arrZeilen)
        if (zeile.m_strText == CFremdwaehrungsPlan::Kursdifferenztext(kId))
            differenz = &zeile;
    ASSERT_TRUE(differenz);
    for (const CUebersichtsTeil* teil : {&u.m_arrMonate[1], &u.m_gesamt}) {
        const CUebersichtsPosten* p = Finde(*teil, Art::Sonstiges, QStringLiteral("2150"));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->m_strBezeichnung, CFremdwaehrungsPlan::Kursdifferenztext(kId));
        EXPECT_EQ(p->m_nBruttoCent, differenz->m_betrag.Cent());
        EXPECT_FALSE(p->ZeigtOriginal());
    }
    EXPECT_EQ(Finde(u.m_arrMonate[0], Art::Sonstiges, QStringLiteral("2150")), nullptr);
    qint64 summe = 0;
    for (const CUebersichtsPosten& p : u.m_gesamt.m_arrPosten)
        if (p.m_art != Art::Gebuehr) // the fee line once, by account
            summe += p.m_nBruttoCent;
    EXPECT_EQ(summe, u.m_gesamt.m_nAuszahlungCent);
}

// The dialog: the converted settlement gets a column "Original" with the
// originals as "-225,19 GBP zu 0,8500 / 0,8612"; the same settlement in
// euros keeps its five columns and the figures it had.
TEST_F(UebersichtInPfund, TheDialogShowsTheOriginalsInAColumnOnlyForAConvertedSettlement) {
    CUebersichtDlg umgerechnet(CAbrechnungsUebersicht::Aus(m_teile, m_plan, kUSt, m_konten),
                               QStringLiteral("Übersicht"));
    QTreeWidget* tree = umgerechnet.m_treeGesamt;
    ASSERT_EQ(tree->columnCount(), 6);
    EXPECT_EQ(tree->headerItem()->text(5), QStringLiteral("Original"));
    QStringList originale;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(1) == QStringLiteral("3100"))
            originale << tree->topLevelItem(i)->text(5);
    EXPECT_EQ(originale, QStringList{QStringLiteral("-225,19 GBP zu 0,8500 / 0,8612")});

    const CAbrechnungsUebersicht inEuro =
        CAbrechnungsUebersicht::Aus(m_teile, m_euroPlan, kUSt, m_konten);
    const CAbrechnungsUebersicht wieBisher = CAbrechnungsUebersicht::Aus(m_teile, kUSt, m_konten);
    ASSERT_EQ(inEuro.m_gesamt.m_arrPosten.size(), wieBisher.m_gesamt.m_arrPosten.size());
    for (qsizetype i = 0; i < inEuro.m_gesamt.m_arrPosten.size(); ++i) {
        const CUebersichtsPosten& a = inEuro.m_gesamt.m_arrPosten[i];
        const CUebersichtsPosten& b = wieBisher.m_gesamt.m_arrPosten[i];
        EXPECT_EQ(a.m_strBezeichnung, b.m_strBezeichnung);
        EXPECT_EQ(a.m_nBruttoCent, b.m_nBruttoCent);
        EXPECT_FALSE(a.ZeigtOriginal());
    }
    CUebersichtDlg euro(inEuro, QStringLiteral("Übersicht"));
    EXPECT_EQ(euro.m_treeGesamt->columnCount(), 5);
}

} // namespace

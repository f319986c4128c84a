// The run over many settlements without a window, against the real fibulon
// on a private bus: the list's states, the order of the postings, the
// questions left for the main dialog, a host that dies mid-run and the run
// again, which posts exactly what is missing.
#include "jahreslauf/abrechnungs_stapel.h"
#include "jahreslauf/stapel_lauf.h"
#include "jahreslauf/stapel_rueckfragen.h"
#include "posting/buchungs_absichten.h"
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "settlement/abrechnungs_buchung.h"
#include "settlement/differenz_zeile.h"
#include "settlement/import_konten_vorgabe.h"
#include "support/jahres_berichte.h"
#include "support/private_bus.h"
#include "support/qt_printers.h"
#include "support/scripted_presenter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Zustand = CStapelEintrag::Zustand;
namespace jb = jahresberichte;

CStapelVorgaben Vorgaben() {
    CStapelVorgaben v;
    v.m_konten = CImportKontenVorgabe::Aus(v.m_einstellungen, QStringLiteral("8400"));
    v.m_strBelegkreis = QStringLiteral("AZ");
    return v;
}

BooksDescription BuecherMitTransit() {
    BooksDescription books = BooksDescription::Default();
    books.accounts.append({1360, QStringLiteral("Geldtransit"), 2, 5, 0, 0});
    return books;
}

// Texts of the batch that name a settlement.
int BuchungenVon(const QList<PostedBooking>& gebucht, const QString& id) {
    int n = 0;
    for (const PostedBooking& b : gebucht)
        n += b.text.contains(QStringLiteral("Amazon-Abrechnung ") + id);
    return n;
}

class StapelLauf : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(daten.isValid() && berichte.isValid());
        ordner = QDir(berichte.path());
        ASSERT_FALSE(jb::Schreiben(ordner, "a.txt", jb::Monatsende().Utf8()).isEmpty());
        ASSERT_FALSE(jb::Schreiben(ordner, "b.txt", jb::Einmonat().Utf8()).isEmpty());
        ASSERT_FALSE(jb::Schreiben(ordner, "c.txt", jb::Differenz().Utf8()).isEmpty());
    }

    void Verbinden(const QStringList& fibulonArgumente = {}) {
        PrivateBusOptions optionen;
        optionen.books = BuecherMitTransit();
        optionen.hostArguments = fibulonArgumente;
        ASSERT_TRUE(bus.Start(optionen));
        Anhaengen();
    }
    void Anhaengen() {
        document = std::make_unique<HostDocument>();
        booking = std::make_unique<HostBookingInterface>();
        ASSERT_TRUE(document->AttachRunning(bus.Connection()));
        ASSERT_TRUE(booking->AttachDispatch(*document, document->GetBookingInterface()));
    }

    // The list of the folder, checked with the host as a run checks it.
    CStapelLauf::Ende Lauf(const std::function<bool()>& abbrechen = {}) {
        lauf = std::make_unique<CStapelLauf>(*document, *booking, stapel, vorgaben, register_,
                                             &absichten);
        stapel.Einlesen({ordner.path()}, lauf->Pruefer());
        return lauf->Buchen({}, abbrechen);
    }

    const CStapelEintrag* Eintrag(const QString& id) const {
        for (const CStapelEintrag& e : stapel.Eintraege())
            if (e.m_strAbrechnungsId == id && e.m_zustand != Zustand::Doppelt)
                return &e;
        return nullptr;
    }

    QTemporaryDir daten;
    QTemporaryDir berichte;
    QDir ordner;
    CStapelVorgaben vorgaben = Vorgaben();
    CAbrechnungsBuchung register_{daten.filePath(QStringLiteral("gebuchte_abrechnungen.txt"))};
    CBuchungsAbsichten absichten{daten.filePath(QStringLiteral("buchungsabsichten.txt"))};
    CAbrechnungsStapel stapel{vorgaben, register_, &absichten};
    ScriptedPresenter boxes; // a run shows none
    PrivateBus bus;
    std::unique_ptr<HostDocument> document;
    std::unique_ptr<HostBookingInterface> booking;
    std::unique_ptr<CStapelLauf> lauf;
};

// Without a host: each file's row, in deposit order, the odd files at the end.
TEST_F(StapelLauf, ListsEachFileWithItsStateAndReason) {
    ASSERT_EQ(register_.Eintragen(jb::Einmonat().settlementId, QDate(2010, 3, 30),
                                  QStringLiteral("AZ"), 5, QDate(2010, 3, 29)),
              QString());
    ASSERT_FALSE(jb::Schreiben(ordner, "kopie.txt", jb::Monatsende().Utf8()).isEmpty());
    ASSERT_FALSE(jb::Schreiben(ordner, "notiz.txt", "Einkaufsliste\n").isEmpty());
    stapel.Einlesen({ordner.path()});

    struct Erwartet {
        const char* datei;
        Zustand zustand;
        QString text;
    };
    const testreport::Report differenz = jb::Differenz();
    const std::vector<Erwartet> erwartet = {
        {"a.txt", Zustand::Neu, "neu"},
        {"kopie.txt", Zustand::Doppelt,
         "Doppelt: dieselbe Abrechnung wie 'a.txt', nur einmal in der Liste"},
        {"b.txt", Zustand::Gebucht, "gebucht am 30.03.2010 (Beleg AZ-5)"},
        {"c.txt", Zustand::Rueckfrage,
         "Rückfrage: " + CDifferenzZeile::Frage(differenz.settlementId, 2600, 2000)},
        {"notiz.txt", Zustand::KeineAbrechnung, ""},
    };
    ASSERT_EQ(stapel.Eintraege().size(), static_cast<qsizetype>(erwartet.size()));
    for (size_t i = 0; i < erwartet.size(); ++i) {
        const CStapelEintrag& e = stapel.Eintraege()[static_cast<qsizetype>(i)];
        SCOPED_TRACE(erwartet[i].datei);
        EXPECT_EQ(QFileInfo(e.m_strDatei).fileName(), QString::fromLatin1(erwartet[i].datei));
        EXPECT_EQ(e.m_zustand, erwartet[i].zustand);
        if (!erwartet[i].text.isEmpty()) {
            EXPECT_EQ(e.ZustandText(), erwartet[i].text);
        }
    }
    EXPECT_TRUE(stapel.Eintraege()[4].ZustandText().startsWith(u"Keine Amazon-Abrechnung: "));
    const CStapelEintrag& a = stapel.Eintraege()[0];
    EXPECT_EQ(a.m_nTeile, 2);
    EXPECT_EQ(a.m_nZeilen, 6);
    EXPECT_EQ(a.m_nAuszahlungCent, 5950);
    EXPECT_EQ(a.m_strMarktplatz, QStringLiteral("Amazon.de"));
    EXPECT_EQ(a.Zeitraum(), QStringLiteral("28.02.2010 – 13.03.2010"));
    EXPECT_TRUE(boxes.requests().empty());
}

// The unclear items: under the limit they are booked, above it the settlement waits.
TEST_F(StapelLauf, LeavesASettlementWithUnclearItemsAboveTheLimit) {
    for (const auto& [netto, rueckfrage] : {std::pair{"50,00", false}, std::pair{"50,01", true}}) {
        testreport::Report r = jb::Spaet();
        r.rows.clear();
        r.rows.push_back({"Order", "302-0000009-1000001", "X1", "ItemPrice", "Principal", netto});
        r.total = QString::fromLatin1(netto);
        ASSERT_FALSE(jb::Schreiben(ordner, "d.txt", r.Utf8()).isEmpty());
        stapel.Einlesen({ordner.filePath("d.txt")});
        ASSERT_EQ(stapel.Eintraege().size(), 1);
        EXPECT_EQ(stapel.Eintraege()[0].m_zustand, rueckfrage ? Zustand::Rueckfrage : Zustand::Neu)
            << netto;
    }
    EXPECT_TRUE(
        stapel.Eintraege()[0].m_strGrund.startsWith(u"1 unklare Posten über zusammen 50,01 EUR"));
}

TEST_F(StapelLauf, PostsTheNewInOrderOfDepositAndLeavesTheQuestion) {
    ASSERT_FALSE(jb::Schreiben(ordner, "d.txt", jb::Spaet().Utf8()).isEmpty());
    Verbinden();
    EXPECT_EQ(Lauf(), CStapelLauf::Ende::Fertig);

    const QList<PostedBooking> gebucht = bus.ListBookings();
    ASSERT_EQ(gebucht.size(), 4);
    // The settlement across the month end first, in its two parts, then the next ones.
    EXPECT_TRUE(gebucht[0].text.contains(u"(Teil 1 von 2, 02.2010)"))
        << gebucht[0].text.toStdString();
    EXPECT_TRUE(gebucht[1].text.contains(u"(Teil 2 von 2, 03.2010)"))
        << gebucht[1].text.toStdString();
    EXPECT_EQ(BuchungenVon(gebucht, jb::Einmonat().settlementId), 1);
    EXPECT_EQ(BuchungenVon(gebucht, jb::Differenz().settlementId), 0);
    EXPECT_EQ(BuchungenVon(gebucht, jb::Spaet().settlementId), 1);
    for (qsizetype i = 1; i < gebucht.size(); ++i)
        EXPECT_EQ(gebucht[i].documentNumber, gebucht[i - 1].documentNumber + 1);

    EXPECT_EQ(Eintrag(jb::Monatsende().settlementId)->m_zustand, Zustand::Gebucht);
    EXPECT_EQ(register_.GebuchteTeile(jb::Monatsende().settlementId, 2), (QList<int>{1, 2}));
    EXPECT_EQ(Eintrag(jb::Differenz().settlementId)->m_zustand, Zustand::Rueckfrage);
    EXPECT_EQ(absichten.Offene().value_or(QList<CBuchungsAbsicht>{1}).size(), 0);
    EXPECT_TRUE(boxes.requests().empty());

    // Again: nothing is posted twice.
    EXPECT_EQ(Lauf(), CStapelLauf::Ende::Fertig);
    EXPECT_EQ(bus.ListBookings().size(), 4);
    EXPECT_EQ(Eintrag(jb::Einmonat().settlementId)->m_zustand, Zustand::Gebucht);
}

// The checks come first: a settlement outside the booking year is named and
// left, and nothing of the others is held back by it.
TEST_F(StapelLauf, ChecksEachBeforePostingAndLeavesTheRefused) {
    testreport::Report naechstesJahr = jb::Spaet();
    naechstesJahr.settlementId = QStringLiteral("20110110005");
    naechstesJahr.start = QDate(2010, 12, 27);
    naechstesJahr.end = QDate(2011, 1, 9);
    naechstesJahr.deposit = QDate(2011, 1, 10);
    for (testreport::Row& row : naechstesJahr.rows)
        row.posted = QDate(2011, 1, 3);
    ASSERT_FALSE(jb::Schreiben(ordner, "e.txt", naechstesJahr.Utf8()).isEmpty());
    Verbinden();
    EXPECT_EQ(Lauf(), CStapelLauf::Ende::Fertig);
    const CStapelEintrag* e = Eintrag(naechstesJahr.settlementId);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->m_zustand, Zustand::Fehler) << e->ZustandText().toStdString();
    EXPECT_EQ(BuchungenVon(bus.ListBookings(), naechstesJahr.settlementId), 0);
    EXPECT_EQ(bus.ListBookings().size(), 3);
}

// fibulon dies on the number's commit after part 1 of the first settlement:
// the run stops there with the host's message; run again after the restart,
// it posts part 2 and the settlements after it, each once.
TEST_F(StapelLauf, AHostThatDiesStopsTheRunAndTheNextRunPostsOnlyTheRest) {
    Verbinden({QStringLiteral("--kill-on-call"), QStringLiteral("Booking.23")});
    EXPECT_EQ(Lauf(), CStapelLauf::Ende::Angehalten);
    EXPECT_FALSE(lauf->Meldung().isEmpty());
    ASSERT_TRUE(bus.WaitForHostGone());
    EXPECT_EQ(bus.ListBookings().size(), 1);
    EXPECT_EQ(register_.GebuchteTeile(jb::Monatsende().settlementId, 2), (QList<int>{1}));
    EXPECT_EQ(Eintrag(jb::Einmonat().settlementId)->m_zustand, Zustand::Neu);

    ASSERT_TRUE(bus.StartHost(QStringList{QStringLiteral("--books"), bus.BooksPath()}));
    Anhaengen();
    stapel.Einlesen({ordner.path()});
    EXPECT_EQ(Eintrag(jb::Monatsende().settlementId)->ZustandText(),
              QStringLiteral("Teil 1 von 2 gebucht"));
    EXPECT_EQ(Lauf(), CStapelLauf::Ende::Fertig);
    const QList<PostedBooking> gebucht = bus.ListBookings();
    ASSERT_EQ(gebucht.size(), 3);
    EXPECT_TRUE(gebucht[1].text.contains(u"(Teil 2 von 2, 03.2010)"))
        << gebucht[1].text.toStdString();
    EXPECT_EQ(BuchungenVon(gebucht, jb::Einmonat().settlementId), 1);
    EXPECT_EQ(register_.GebuchteTeile(jb::Monatsende().settlementId, 2), (QList<int>{1, 2}));
    EXPECT_EQ(absichten.Offene().value_or(QList<CBuchungsAbsicht>{1}).size(), 0);
}

// Cancel is looked at between settlements: the one under way is finished.
TEST_F(StapelLauf, CancelStopsAfterTheSettlementBeingPosted) {
    Verbinden();
    int gefragt = 0;
    EXPECT_EQ(Lauf([&] { return ++gefragt > 1; }), CStapelLauf::Ende::Abgebrochen);
    const QList<PostedBooking> gebucht = bus.ListBookings();
    EXPECT_EQ(gebucht.size(), 2) << "both parts of the first settlement";
    EXPECT_EQ(Eintrag(jb::Einmonat().settlementId)->m_zustand, Zustand::Neu);
}

// A question the poster asks in a run is never answered "Ja": the part whose
// posting was not confirmed stays open, with the poster's own question.
TEST_F(StapelLauf, AnOpenIntentIsLeftWithThePostersQuestion) {
    Verbinden();
    QString fehler;
    std::optional<CAbrechnungsPlan> plan =
        CAbrechnungsPlan::Lesen(ordner.filePath("b.txt"), QString(), vorgaben, fehler);
    ASSERT_TRUE(plan) << fehler.toStdString();
    CPlanBuchung teil = plan->m_plan.m_arrBuchungen.constFirst();
    teil.m_nBelegnummer = 17;
    ASSERT_FALSE(absichten.Vormerken(teil).isEmpty());
    EXPECT_EQ(Lauf(), CStapelLauf::Ende::Fertig);
    const CStapelEintrag* b = Eintrag(jb::Einmonat().settlementId);
    EXPECT_EQ(b->m_zustand, Zustand::Rueckfrage);
    EXPECT_TRUE(b->m_strGrund.contains(u"nicht bestätigt")) << b->m_strGrund.toStdString();
    EXPECT_EQ(BuchungenVon(bus.ListBookings(), jb::Einmonat().settlementId), 0);
    EXPECT_EQ(bus.ListBookings().size(), 2);
}

} // namespace

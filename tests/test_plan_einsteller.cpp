// The poster on its own, against the real fibulon on a private bus: a plan in
// two parts posted part by part with its register entries, every question
// answered in code, and no message box shown on the way.
#include "posting/booking_text.h"
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "posting/plan_einsteller.h"
#include "posting/rueckfragen.h"
#include "sales/sale_numbering.h"
#include "settlement/abrechnungs_buchung.h"
#include "settlement/monatsteilung.h"
#include "support/private_bus.h"
#include "support/scripted_presenter.h"
#include "support/verkauf_builder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>

namespace {

const QString kId = QStringLiteral("12345678901");
const CLDString kUSt(QStringLiteral("15,00"));

// Answers as a batch run would: from a list, else with the default; keeps
// everything it was asked and told.
class AntwortenImCode : public CRueckfragen {
public:
    bool Frage(const QString& text, bool standardJa) override {
        fragen << text;
        if (antworten.empty())
            return standardJa;
        const bool antwort = antworten.front();
        antworten.pop_front();
        return antwort;
    }
    void Meldung(const QString& text) override { meldungen << text; }

    std::deque<bool> antworten;
    QStringList fragen;
    QStringList meldungen;
};

class PlanEinsteller : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.Start());
        ASSERT_TRUE(document.AttachRunning(bus.Connection()));
        ASSERT_TRUE(booking.AttachDispatch(document, document.GetBookingInterface()));
    }

    // A settlement of February and March 2010, paid on 15.03.2010.
    void PlanUndEingabe() {
        eingabe = ZweiMonatsEingabe(kId, true);
        const BookingHeader kopf = CSplittbuchung::KopfAus(eingabe, QStringLiteral("AZ"));
        const QList<CBuchungsTeil> teile =
            CMonatsteilung::TeileDerBuchung(eingabe.sales, kId, kopf, true, 1000, kUSt);
        plan = CMonatsteilung::Plan(teile, kId, kUSt);
    }

    PrivateBus bus;
    ScriptedPresenter boxes; // records any box, of which there must be none
    HostDocument document;
    HostBookingInterface booking;
    QTemporaryDir ordner;
    CAbrechnungsBuchung register_{ordner.filePath(QStringLiteral("gebuchte_abrechnungen.txt"))};
    AntwortenImCode antworten;
    SplitBookingInput eingabe;
    CBuchungsplan plan;
};

TEST_F(PlanEinsteller, PostsTwoPartsInOrderAndRecordsEachWithoutABox) {
    PlanUndEingabe();
    ASSERT_EQ(plan.m_arrBuchungen.size(), 2);
    CPlanEinsteller einsteller(document, booking, antworten);
    int gebucht = 0;
    EXPECT_EQ(einsteller.Einstellen(plan, eingabe, &register_, [&] { ++gebucht; }),
              CPlanEinsteller::Ergebnis::Gebucht);
    EXPECT_EQ(gebucht, 1);
    EXPECT_TRUE(boxes.requests().empty()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_TRUE(antworten.fragen.isEmpty());
    EXPECT_EQ(
        antworten.meldungen,
        QStringList{QStringLiteral("Die Abrechnung %1 wurde nach Monaten in 2 Buchungen in das "
                                   "Buchhaltungsprogramm eingestellt.\n\nTeil 1: Belegnummer 17\n"
                                   "Teil 2: Belegnummer 18")
                        .arg(kId)});

    // The batch holds each part as the plan prints it, with its number.
    const QList<PostedBooking> gebuchte = bus.ListBookings();
    ASSERT_EQ(gebuchte.size(), 2);
    for (int i = 0; i < 2; ++i) {
        CPlanBuchung erwartet = plan.m_arrBuchungen[i];
        erwartet.m_nBelegnummer = 17 + i;
        erwartet.m_dateErfasst = QDate::currentDate();
        EXPECT_EQ(gebuchte[i].text, CBookingText::Drucken(erwartet));
        EXPECT_EQ(gebuchte[i].documentNumber, 17 + i);
    }
    EXPECT_EQ(register_.GebuchteTeile(kId, 2), (QList<int>{1, 2}));
    EXPECT_EQ(booking.GetNextDocumentNumber(QStringLiteral("AZ")), 19);
}

// Posted once, the same plan asks first; "Nein" (the default) posts nothing.
TEST_F(PlanEinsteller, AsksBeforeASettlementGoesAgainAndNeinPostsNothing) {
    PlanUndEingabe();
    CPlanEinsteller einsteller(document, booking, antworten);
    ASSERT_EQ(einsteller.Einstellen(plan, eingabe, &register_), CPlanEinsteller::Ergebnis::Gebucht);
    antworten.meldungen.clear();
    EXPECT_EQ(einsteller.Einstellen(plan, eingabe, &register_),
              CPlanEinsteller::Ergebnis::NichtGebucht);
    ASSERT_EQ(antworten.fragen.size(), 1);
    EXPECT_TRUE(antworten.fragen[0].startsWith(
        QStringLiteral("Die Amazon-Abrechnung %1 ist bereits im Buchungsstapel:\n").arg(kId)));
    EXPECT_TRUE(antworten.meldungen.isEmpty());
    EXPECT_EQ(bus.ListBookings().size(), 2);
    EXPECT_TRUE(boxes.requests().empty());
}

// A refused check is told, not shown, and nothing reaches the batch.
TEST_F(PlanEinsteller, TellsARefusedCheckThroughTheInterface) {
    PlanUndEingabe();
    eingabe.geldkonto = QStringLiteral("9999");
    CPlanEinsteller einsteller(document, booking, antworten);
    EXPECT_EQ(einsteller.Einstellen(plan, eingabe, &register_),
              CPlanEinsteller::Ergebnis::Abgelehnt);
    EXPECT_EQ(antworten.meldungen,
              QStringList{QStringLiteral("Das Geldkonto '9999' existiert nicht!")});
    EXPECT_TRUE(bus.ListBookings().isEmpty());
    EXPECT_TRUE(boxes.requests().empty());
}

// Another program took the number between the question and the posting:
// fibulon refuses it (12), the booking goes once more with the host's next
// free number, and the user learns the new one.
TEST_F(PlanEinsteller, ATakenNumberGoesAgainWithTheNextFreeNumberAndSaysSo) {
    PlanUndEingabe();
    CSplittbuchung buchung(document, booking, antworten);
    ASSERT_EQ(buchung.Senden(plan.m_arrBuchungen[0]), CSplittbuchung::Ergebnis::Gebucht);
    ASSERT_EQ(buchung.Gesendet().m_nBelegnummer, 17);

    EXPECT_EQ(buchung.Senden(plan.m_arrBuchungen[1], 17), CSplittbuchung::Ergebnis::Gebucht);
    EXPECT_EQ(buchung.Gesendet().m_nBelegnummer, 18);
    EXPECT_EQ(antworten.meldungen, QStringList{QStringLiteral(
                                       "Die Belegnummer 17 war im Belegkreis 'AZ' schon "
                                       "vergeben. Die Buchung hat die Belegnummer 18 erhalten.")});
    const QList<PostedBooking> gebuchte = bus.ListBookings();
    ASSERT_EQ(gebuchte.size(), 2);
    EXPECT_EQ(gebuchte[0].documentNumber, 17);
    EXPECT_EQ(gebuchte[1].documentNumber, 18);
    EXPECT_FALSE(buchung.Ungewiss());
}

// A full disk: fibulon could not take the booking back after its journal
// failed and says it may be stored (13). That is no refusal: the part stays
// "not confirmed", the message does not claim that no part is in the batch,
// and the next attempt asks first; its default posts nothing.
TEST_F(PlanEinsteller, AnAnswerThatThePartMayBeStoredLeavesItNotConfirmed) {
    ASSERT_TRUE(bus.RestartHost({QStringLiteral("--journal"),
                                 ordner.filePath(QStringLiteral("fibulon.journal")),
                                 QStringLiteral("--journal-fault"), QStringLiteral("voll")}));
    ASSERT_TRUE(document.AttachRunning(bus.Connection()));
    ASSERT_TRUE(booking.AttachDispatch(document, document.GetBookingInterface()));
    PlanUndEingabe();
    CPlanEinsteller einsteller(document, booking, antworten);

    EXPECT_EQ(einsteller.Einstellen(plan, eingabe, &register_),
              CPlanEinsteller::Ergebnis::Ungewiss);
    EXPECT_TRUE(einsteller.Ungewiss());
    ASSERT_EQ(antworten.meldungen.size(), 2);
    EXPECT_TRUE(antworten.meldungen[0].startsWith(
        QStringLiteral("Das Buchhaltungsprogramm hat die Buchung nicht bestätigt.\n\n"
                       "Die Buchung AZ-17 konnte nicht vollständig geschrieben")))
        << antworten.meldungen[0].toStdString();
    EXPECT_EQ(antworten.meldungen[1],
              QStringLiteral("Die Abrechnung %1 wird in 2 Teilen gebucht. Teil 1 (Belegnummer "
                             "17) wurde nicht bestätigt und steht vielleicht schon im "
                             "Buchungsstapel. Die Teile danach sind nicht gebucht.")
                  .arg(kId));
    EXPECT_EQ(bus.ListBookings().size(), 1) << "fibulon kept it, as it said it might";

    antworten.meldungen.clear();
    EXPECT_EQ(einsteller.Einstellen(plan, eingabe, &register_),
              CPlanEinsteller::Ergebnis::NichtGebucht);
    ASSERT_EQ(antworten.fragen.size(), 1);
    EXPECT_TRUE(antworten.fragen[0].contains(QStringLiteral("nicht bestätigt")));
    EXPECT_EQ(bus.ListBookings().size(), 1);
    EXPECT_TRUE(boxes.requests().empty());
}

} // namespace

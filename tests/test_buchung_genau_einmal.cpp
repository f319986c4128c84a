// Every part exactly once, whatever breaks in the middle of a posting: the
// real fibulon on a private bus loses its answer, hangs, dies after storing,
// runs out of disk; Saldino "dies" while its call is held or between the
// answer and the register (in-process: the poster is dropped half-way by an
// exception no one catches, and a new one is made on the same files, as the
// next start would). After the user's answers, read from the batch as a
// user would, the batch holds each part once, no document number twice, the
// register agrees with the batch and no intent is left open. The defaults
// alone never post.
#include "posting/buchungs_absichten.h"
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "posting/plan_einsteller.h"
#include "posting/rueckfragen.h"
#include "sales/sale_numbering.h"
#include "settlement/abrechnungs_buchung.h"
#include "settlement/monatsteilung.h"
#include "support/file_access_as_nobody.h"
#include "support/private_bus.h"
#include "support/scripted_presenter.h"
#include "support/verkauf_builder.h"
#include "support/waiting.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace {

const QString kId = QStringLiteral("12345678901");
const CLDString kUSt(QStringLiteral("15,00"));
constexpr int kKurzeWarteMs = 1500;

// A crash of Saldino at the point a test chooses: nothing after it runs.
struct Absturz {};

// The user: every question answered with its default, or as someone who
// looked into the batch would answer it. Throws Absturz at the message the
// test names, the first sign of a call that broke off.
class Benutzer : public CRueckfragen {
public:
    bool Frage(const QString& text, bool standardJa) override {
        fragen << text;
        if (!sieht)
            return standardJa;
        const QRegularExpressionMatch nummer =
            QRegularExpression(QStringLiteral("Belegnummer (\\d+)")).match(text);
        const bool drin = nummer.hasMatch() && sieht(nummer.captured(1).toInt());
        // "… jetzt buchen?": only when it is missing; "Steht … im Buchungsstapel?": when it is
        // there.
        return text.startsWith(QStringLiteral("Steht")) ? drin : !drin;
    }
    void Meldung(const QString& text) override {
        meldungen << text;
        if (absturzBei && text.startsWith(*absturzBei))
            throw Absturz{};
    }

    // Whether a booking of this number is in the batch; empty: answer with the defaults.
    std::function<bool(int)> sieht;
    std::optional<QString> absturzBei;
    QStringList fragen;
    QStringList meldungen;
};

// The register as the poster sees it, with a crash before (or right after)
// the entry of one part.
class RegisterMitAbsturz : public CBuchungsRegister {
public:
    explicit RegisterMitAbsturz(CBuchungsRegister& echt) : m_echt(echt) {}
    QString FrageVorDemBuchen(const QString& id, qsizetype teile) override {
        return m_echt.FrageVorDemBuchen(id, teile);
    }
    QList<int> GebuchteTeile(const QString& id, int teile) override {
        return m_echt.GebuchteTeile(id, teile);
    }
    QString Eintragen(const QString& id, const QDate& gebucht, const QString& kreis, qint32 nummer,
                      const QDate& datum, const QString& teil) override {
        if (teil == absturzVor)
            throw Absturz{};
        const QString fehler = m_echt.Eintragen(id, gebucht, kreis, nummer, datum, teil);
        if (teil == absturzNach)
            throw Absturz{};
        return fehler;
    }
    QString RegisterMeldung() override { return m_echt.RegisterMeldung(); }
    QString Lesefehler() override { return m_echt.Lesefehler(); }

    QString absturzVor = QStringLiteral("-");
    QString absturzNach = QStringLiteral("-");

private:
    CBuchungsRegister& m_echt;
};

// One run of Saldino: its drivers, answers, register and intents, on the
// files that outlive it.
struct Lauf {
    Lauf(PrivateBus& bus, const QString& ordner)
        : registerDatei(ordner + QStringLiteral("/gebuchte_abrechnungen.txt")),
          absichten(ordner + QStringLiteral("/buchungsabsichten.txt")) {
        angehaengt = document.AttachRunning(bus.Connection()) &&
                     booking.AttachDispatch(document, document.GetBookingInterface());
        document.SetTimeout(kKurzeWarteMs);
        booking.SetTimeout(kKurzeWarteMs);
    }

    HostDocument document;
    HostBookingInterface booking;
    Benutzer benutzer;
    CAbrechnungsBuchung registerDatei;
    RegisterMitAbsturz register_{registerDatei};
    CBuchungsAbsichten absichten;
    CPlanEinsteller einsteller{document, booking, benutzer, &absichten};
    bool angehaengt = false;
};

enum class Art {
    Getippt, // a typed list: one booking, no settlement
    Geteilt, // a settlement across a month end: two parts
};

class GenauEinmal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.Start());
        journal = bus.TempPath() + QStringLiteral("/fibulon.journal");
        ASSERT_TRUE(bus.RestartHost(MitJournal()));
    }

    QStringList MitJournal(const QStringList& mehr = {}) const {
        return QStringList{QStringLiteral("--journal"), journal} + mehr;
    }

    // Saldino starts (again): everything in memory is new.
    Lauf& Start() {
        lauf = std::make_unique<Lauf>(bus, ordner.path());
        EXPECT_TRUE(lauf->angehaengt);
        return *lauf;
    }

    // Sales of February and March 2010, paid on 15.03.2010.
    void Planen(Art art) {
        id = art == Art::Geteilt ? kId : QString();
        eingabe = ZweiMonatsEingabe(kId, art == Art::Geteilt);
        const BookingHeader kopf = CSplittbuchung::KopfAus(eingabe, QStringLiteral("AZ"));
        const QList<CBuchungsTeil> teile = CMonatsteilung::TeileDerBuchung(
            eingabe.sales, id, kopf, art == Art::Geteilt, 1000, kUSt);
        plan = CMonatsteilung::Plan(teile, id, kUSt);
    }

    CPlanEinsteller::Ergebnis Buchen() {
        return lauf->einsteller.Einstellen(plan, eingabe, &lauf->register_);
    }

    // Posts, and a crash the test set up ends the run there.
    void BuchenBisZumAbsturz() {
        try {
            Buchen();
        } catch (const Absturz&) {
        } catch (const platform::AutomationError&) {
            // The host went away: the dialog's boundary would show it.
        }
    }

    bool ImStapel(int nummer) const {
        for (const PostedBooking& b : bus.ListBookings())
            if (b.documentNumber == nummer)
                return true;
        return false;
    }

    // Every part once, no number twice, the register as the batch, no intent open.
    void ErwarteJedenTeilGenauEinmal() {
        const QList<PostedBooking> stapel = bus.ListBookings();
        ASSERT_EQ(stapel.size(), plan.m_arrBuchungen.size()) << Stapel(stapel);
        QList<qint64> nummern;
        for (const CPlanBuchung& teil : plan.m_arrBuchungen) {
            int mal = 0;
            for (const PostedBooking& b : stapel)
                if (plan.m_arrBuchungen.size() == 1 ||
                    b.text.contains(QStringLiteral("Teil %1 von").arg(teil.m_nTeil)))
                    ++mal;
            EXPECT_EQ(mal, 1) << "Teil " << teil.m_nTeil << "\n" << Stapel(stapel);
        }
        for (const PostedBooking& b : stapel) {
            EXPECT_FALSE(nummern.contains(b.documentNumber)) << Stapel(stapel);
            nummern << b.documentNumber;
        }
        if (!id.isEmpty()) {
            CGebuchteAbrechnungen register_(
                ordner.filePath(QStringLiteral("gebuchte_abrechnungen.txt")));
            ASSERT_EQ(register_.Laden(), CGebuchteAbrechnungen::Zustand::Gelesen);
            const QList<CGebuchteAbrechnung> eintraege = register_.Alle(id);
            ASSERT_EQ(eintraege.size(), stapel.size());
            for (const CGebuchteAbrechnung& e : eintraege)
                EXPECT_TRUE(nummern.contains(e.m_nBelegnummer)) << e.m_nBelegnummer;
        }
        CBuchungsAbsichten absichten(ordner.filePath(QStringLiteral("buchungsabsichten.txt")));
        const auto offene = absichten.Offene();
        ASSERT_TRUE(offene);
        EXPECT_TRUE(offene->isEmpty());
        EXPECT_EQ(bus.CheckData(), QStringLiteral("ok\n"));
    }

    static std::string Stapel(const QList<PostedBooking>& stapel) {
        std::string text;
        for (const PostedBooking& b : stapel)
            text += std::to_string(b.documentNumber) + ": " +
                    b.text.section(u'\n', 0, 0).toStdString() + "\n";
        return text;
    }

    // After the break: the next start, first with every default, then with
    // the answers of a user who looked into the batch.
    void NeustartUndAntworten() {
        const qsizetype vorher = bus.ListBookings().size();
        Lauf& standard = Start();
        EXPECT_EQ(Buchen(), CPlanEinsteller::Ergebnis::NichtGebucht);
        ASSERT_FALSE(standard.benutzer.fragen.isEmpty());
        EXPECT_TRUE(standard.benutzer.fragen[0].contains(
            QStringLiteral("nicht bestätigt und steht vielleicht schon im Buchungsstapel")))
            << standard.benutzer.fragen[0].toStdString();
        EXPECT_EQ(bus.ListBookings().size(), vorher) << "a default posted";

        Lauf& wissend = Start();
        wissend.benutzer.sieht = [this](int nummer) { return ImStapel(nummer); };
        EXPECT_EQ(Buchen(), CPlanEinsteller::Ergebnis::Gebucht)
            << wissend.benutzer.meldungen.join(u'\n').toStdString();
        ErwarteJedenTeilGenauEinmal();
    }

    PrivateBus bus;
    ScriptedPresenter boxes; // none may show
    QTemporaryDir ordner;
    QString journal;
    std::unique_ptr<Lauf> lauf;
    QString id;
    SplitBookingInput eingabe;
    CBuchungsplan plan;
};

// --- The ways a stored booking loses its answer ----------------------------------

enum class Bruch {
    JournalNachDemSchreiben,  // fibulon stores, writes its journal and dies
    JournalVorDemSchreiben,   // fibulon stores and dies before its journal
    HaengtUndSpeichertSpaet,  // fibulon hangs past the timeout, stores when it runs again
    StirbtNachTeil2,          // part 1 went through; fibulon dies after storing part 2
    SaldinoStirbtImAufruf,    // Saldino dies while fibulon holds its PostBookingText
    SaldinoStirbtVorRegister, // Saldino dies after the answer, before the register entry
};

struct Fall {
    const char* name;
    Bruch bruch;
    Art art;
    const char* teil = "1/2"; // the part whose register entry a crash prevents
};

void PrintTo(const Fall& f, std::ostream* os) {
    *os << f.name;
}

class Verlorene : public GenauEinmal, public ::testing::WithParamInterface<Fall> {
protected:
    // Part 1 in the batch and the register: fibulon dies on the commit after it.
    void NurTeil1() {
        ASSERT_TRUE(bus.RestartHost(
            MitJournal({QStringLiteral("--kill-on-call"), QStringLiteral("Booking.23")})));
        Start();
        BuchenBisZumAbsturz();
        ASSERT_TRUE(bus.WaitForHostGone());
        ASSERT_EQ(bus.ListBookings().size(), 1);
    }

    void Brechen(const Fall& f) {
        switch (f.bruch) {
        case Bruch::JournalNachDemSchreiben:
        case Bruch::JournalVorDemSchreiben:
            ASSERT_TRUE(bus.RestartHost(MitJournal(
                {QStringLiteral("--journal-fault"), f.bruch == Bruch::JournalNachDemSchreiben
                                                        ? QStringLiteral("nach-dem-schreiben")
                                                        : QStringLiteral("vor-dem-schreiben")})));
            Start();
            EXPECT_EQ(Buchen(), CPlanEinsteller::Ergebnis::Ungewiss);
            ASSERT_TRUE(bus.WaitForHostGone());
            break;
        case Bruch::StirbtNachTeil2:
            NurTeil1();
            ASSERT_TRUE(bus.StartHost(MitJournal(
                {QStringLiteral("--journal-fault"), QStringLiteral("nach-dem-schreiben")})));
            Start();
            EXPECT_EQ(Buchen(), CPlanEinsteller::Ergebnis::Ungewiss);
            ASSERT_TRUE(bus.WaitForHostGone());
            break;
        case Bruch::HaengtUndSpeichertSpaet:
        case Bruch::SaldinoStirbtImAufruf:
            ASSERT_TRUE(bus.RestartHost(
                MitJournal({QStringLiteral("--stop-on-call"), QStringLiteral("Booking.22")})));
            Start();
            if (f.bruch == Bruch::SaldinoStirbtImAufruf)
                lauf->benutzer.absturzBei = QStringLiteral("Das Buchhaltungsprogramm hat");
            BuchenBisZumAbsturz();
            bus.ContinueHost();
            ASSERT_TRUE(
                waiting::UntilProcessingEvents([&] { return bus.ListBookings().size() == 1; }));
            ASSERT_TRUE(bus.RestartHost(MitJournal()));
            break;
        case Bruch::SaldinoStirbtVorRegister:
            Start();
            lauf->register_.absturzVor = QString::fromLatin1(f.teil);
            BuchenBisZumAbsturz();
            ASSERT_EQ(bus.ListBookings().size(), f.teil[0] - '0');
            break;
        }
        if (!bus.IsHostRunning()) {
            ASSERT_TRUE(bus.StartHost(MitJournal()));
        }
    }
};

TEST_P(Verlorene, JederTeilGenauEinmalNachDenAntworten) {
    const Fall& f = GetParam();
    Planen(f.art);
    Brechen(f);
    if (HasFatalFailure())
        return;
    NeustartUndAntworten();
    EXPECT_TRUE(boxes.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Brueche, Verlorene,
    ::testing::Values(
        Fall{"JournalNachDemSchreibenGetippt", Bruch::JournalNachDemSchreiben, Art::Getippt},
        Fall{"JournalNachDemSchreibenGeteilt", Bruch::JournalNachDemSchreiben, Art::Geteilt},
        Fall{"JournalVorDemSchreibenGetippt", Bruch::JournalVorDemSchreiben, Art::Getippt},
        Fall{"JournalVorDemSchreibenGeteilt", Bruch::JournalVorDemSchreiben, Art::Geteilt},
        Fall{"HaengtUndSpeichertSpaetGetippt", Bruch::HaengtUndSpeichertSpaet, Art::Getippt},
        Fall{"HaengtUndSpeichertSpaetGeteilt", Bruch::HaengtUndSpeichertSpaet, Art::Geteilt},
        Fall{"StirbtNachTeil2", Bruch::StirbtNachTeil2, Art::Geteilt},
        Fall{"SaldinoStirbtImAufrufGetippt", Bruch::SaldinoStirbtImAufruf, Art::Getippt},
        Fall{"SaldinoStirbtImAufrufGeteilt", Bruch::SaldinoStirbtImAufruf, Art::Geteilt},
        Fall{"SaldinoStirbtVorRegisterTeil1", Bruch::SaldinoStirbtVorRegister, Art::Geteilt, "1/2"},
        Fall{"SaldinoStirbtVorRegisterTeil2", Bruch::SaldinoStirbtVorRegister, Art::Geteilt,
             "2/2"}),
    [](const auto& info) { return std::string(info.param.name); });

// The steps: the answer lost on part 1 of 2. The message does not
// call it "none of the parts"; after the restart the question names the
// part and its number, and saying it is in the batch records it and posts
// only part 2.
TEST_F(GenauEinmal, ImStapelTraegtDenTeilEinUndBuchtNurDenRest) {
    Planen(Art::Geteilt);
    ASSERT_TRUE(bus.RestartHost(
        MitJournal({QStringLiteral("--journal-fault"), QStringLiteral("nach-dem-schreiben")})));
    Lauf& erster = Start();
    EXPECT_EQ(Buchen(), CPlanEinsteller::Ergebnis::Ungewiss);
    for (const QString& m : erster.benutzer.meldungen)
        EXPECT_FALSE(m.contains(QStringLiteral("keiner der"))) << m.toStdString();
    ASSERT_TRUE(bus.WaitForHostGone());
    ASSERT_TRUE(bus.StartHost(MitJournal()));

    Lauf& zweiter = Start();
    zweiter.benutzer.sieht = [this](int nummer) { return ImStapel(nummer); };
    EXPECT_EQ(Buchen(), CPlanEinsteller::Ergebnis::Gebucht);
    ASSERT_EQ(zweiter.benutzer.fragen.size(), 2);
    EXPECT_EQ(zweiter.benutzer.fragen[0],
              QStringLiteral("Teil 1 von 2 der Abrechnung %1 (Buchungsdatum 28.02.2010, 42,50 EUR, "
                             "Belegkreis 'AZ', Belegnummer 17) wurde vom Buchhaltungsprogramm "
                             "nicht bestätigt und steht vielleicht schon im Buchungsstapel.\n\n"
                             "Buchen Sie ihn nur dann, wenn er dort fehlt. Teil 1 jetzt buchen?")
                  .arg(kId));
    EXPECT_EQ(zweiter.benutzer.fragen[1],
              QStringLiteral("Steht Teil 1 der Abrechnung %1 (Belegkreis 'AZ', Belegnummer 17) "
                             "schon im Buchungsstapel?\n\nJa: Saldino trägt Teil 1 als gebucht "
                             "ein und bucht nur die Teile, die noch fehlen.\nNein: Es wird nichts "
                             "gebucht.")
                  .arg(kId));
    EXPECT_EQ(zweiter.benutzer.meldungen.value(0),
              QStringLiteral("Die Abrechnung %1 wurde nach Monaten in 2 Buchungen in das "
                             "Buchhaltungsprogramm eingestellt.\n\nTeil 1: Belegnummer 17 (stand "
                             "schon im Buchungsstapel)\nTeil 2: Belegnummer 18")
                  .arg(kId));
    ErwarteJedenTeilGenauEinmal();
}

// Saldino dies between part 1's register entry and the commit of its
// number: part 2 must not get part 1's number again.
TEST_F(GenauEinmal, ZweiTeileNieMitEinerNummer) {
    Planen(Art::Geteilt);
    Start();
    lauf->register_.absturzNach = QStringLiteral("1/2");
    BuchenBisZumAbsturz();
    ASSERT_EQ(bus.ListBookings().size(), 1);

    Lauf& neu = Start();
    EXPECT_EQ(Buchen(), CPlanEinsteller::Ergebnis::Gebucht)
        << neu.benutzer.meldungen.join(u'\n').toStdString();
    EXPECT_TRUE(neu.benutzer.fragen.isEmpty()) << "part 1 is in the register";
    ErwarteJedenTeilGenauEinmal();
}

// A full disk under fibulon's data and journal: it cannot take the booking
// back and says so (13), so the part stays not confirmed; a write that
// failed and was taken back (10) is a refusal, and the next attempt posts
// without a question.
TEST_F(GenauEinmal, VolleFestplatte) {
    Planen(Art::Geteilt);
    ASSERT_TRUE(
        bus.RestartHost(MitJournal({QStringLiteral("--journal-fault"), QStringLiteral("voll")})));
    Start();
    EXPECT_EQ(Buchen(), CPlanEinsteller::Ergebnis::Ungewiss);
    ASSERT_TRUE(bus.RestartHost(MitJournal()));
    NeustartUndAntworten();
}

TEST_F(GenauEinmal, EinSchreibfehlerDenFibulonZuruecknahmIstEineAblehnung) {
    Planen(Art::Geteilt);
    ASSERT_TRUE(bus.RestartHost(
        MitJournal({QStringLiteral("--journal-fault"), QStringLiteral("halb-geschrieben")})));
    Start();
    EXPECT_EQ(Buchen(), CPlanEinsteller::Ergebnis::NichtGebucht);
    EXPECT_TRUE(bus.ListBookings().isEmpty());
    EXPECT_TRUE(lauf->benutzer.meldungen.contains(
        QStringLiteral("Von der Abrechnung %1 ist noch keiner der 2 Teile im Buchungsstapel.")
            .arg(kId)));
    ASSERT_TRUE(bus.RestartHost(MitJournal()));
    Lauf& neu = Start();
    EXPECT_EQ(Buchen(), CPlanEinsteller::Ergebnis::Gebucht);
    EXPECT_TRUE(neu.benutzer.fragen.isEmpty());
    ErwarteJedenTeilGenauEinmal();
}

// --- The register and the intents themselves --------------------------------------

// A register line cut short by a crash: set aside with a message, every
// other entry still counts, and the part it stood for is still guarded by
// its open intent.
TEST_F(GenauEinmal, AbgeschnitteneRegisterzeileLaesstDieAnderenGelten) {
    Planen(Art::Geteilt);
    Start();
    lauf->register_.absturzVor = QStringLiteral("2/2");
    BuchenBisZumAbsturz();
    ASSERT_EQ(bus.ListBookings().size(), 2);
    // The crash came in the middle of part 1's line instead: its intent
    // was still open then.
    const QString pfad = ordner.filePath(QStringLiteral("gebuchte_abrechnungen.txt"));
    QFile datei(pfad);
    ASSERT_TRUE(datei.open(QIODevice::ReadWrite));
    const QByteArray ganz = datei.readAll();
    ASSERT_TRUE(datei.resize(ganz.size() - 5));
    datei.close();
    CPlanBuchung teil1 = plan.m_arrBuchungen[0];
    teil1.m_nBelegnummer = 17;
    ASSERT_FALSE(CBuchungsAbsichten(ordner.filePath(QStringLiteral("buchungsabsichten.txt")))
                     .Vormerken(teil1)
                     .isEmpty());

    Lauf& neu = Start();
    neu.benutzer.sieht = [this](int nummer) { return ImStapel(nummer); };
    EXPECT_EQ(Buchen(), CPlanEinsteller::Ergebnis::Gebucht);
    ASSERT_FALSE(neu.benutzer.meldungen.isEmpty());
    EXPECT_TRUE(neu.benutzer.meldungen[0].contains(QStringLiteral("letzte Zeile, unvollständig")))
        << neu.benutzer.meldungen[0].toStdString();
    EXPECT_TRUE(QFile::exists(pfad + QStringLiteral(".unvollständig")));
    ErwarteJedenTeilGenauEinmal();
}

// A register that cannot be opened stops the posting of a settlement, names
// the file and the reason, and is left exactly as it is; a typed list,
// which the register does not guard, still posts.
TEST_F(GenauEinmal, UnlesbaresRegisterStopptAbrechnungen) {
    const QString pfad = ordner.filePath(QStringLiteral("gebuchte_abrechnungen.txt"));
    const QByteArray inhalt = "Saldino: gebuchte Amazon-Abrechnungen 2\n";
    {
        QFile datei(pfad);
        ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
        datei.write(inhalt);
    }
    ASSERT_TRUE(QFile::setPermissions(pfad, QFileDevice::WriteOwner));
    ASSERT_TRUE(MakeFoldersTraversable(ordner.path(), ordner.path()));
    Planen(Art::Geteilt);
    Lauf& erster = Start();
    {
        FileAccessAsNobody niemand; // root would read it anyway
        EXPECT_EQ(Buchen(), CPlanEinsteller::Ergebnis::NichtGebucht);
    }
    ASSERT_EQ(erster.benutzer.meldungen.size(), 1);
    EXPECT_EQ(erster.benutzer.meldungen[0],
              QStringLiteral("Die Liste der bereits gebuchten Amazon-Abrechnungen kann nicht "
                             "gelesen werden:\n%1\nGrund: keine Berechtigung, sie zu lesen\n\n"
                             "Ohne sie lässt sich nicht erkennen, ob eine Abrechnung schon "
                             "gebucht ist. Abrechnungen werden deshalb erst wieder gebucht, wenn "
                             "die Datei gelesen werden kann; Saldino verändert sie nicht.")
                  .arg(pfad));
    EXPECT_FALSE(erster.benutzer.meldungen[0].contains(QStringLiteral("beschädigt")));
    EXPECT_TRUE(bus.ListBookings().isEmpty());

    Planen(Art::Getippt);
    EXPECT_EQ(Buchen(), CPlanEinsteller::Ergebnis::Gebucht);
    ASSERT_TRUE(QFile::setPermissions(pfad, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QFile datei(pfad);
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    EXPECT_EQ(datei.readAll(), inhalt);
    EXPECT_FALSE(QFile::exists(pfad + QStringLiteral(".beschädigt")));
}

// No intent can be noted down (the data folder is read-only): nothing is sent.
TEST_F(GenauEinmal, OhneVermerkWirdNichtsGesendet) {
    ASSERT_TRUE(MakeFoldersTraversable(ordner.path(), ordner.path()));
    Planen(Art::Getippt);
    Lauf& l = Start();
    {
        FileAccessAsNobody niemand; // the folder is root's: nobody may write there
        EXPECT_EQ(Buchen(), CPlanEinsteller::Ergebnis::NichtGebucht);
    }
    ASSERT_FALSE(l.benutzer.meldungen.isEmpty());
    EXPECT_TRUE(l.benutzer.meldungen[0].startsWith(
        QStringLiteral("Saldino kann nicht festhalten, welche Buchung es gerade einstellt:\n%1")
            .arg(ordner.filePath(QStringLiteral("buchungsabsichten.txt")))))
        << l.benutzer.meldungen[0].toStdString();
    EXPECT_TRUE(bus.ListBookings().isEmpty());
}

} // namespace

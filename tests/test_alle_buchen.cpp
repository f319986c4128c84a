// "saldino --alle-buchen": the built program, without a window, against the
// real fibulon on a private bus: the three settlements of the year (one
// across a month end, one posted before, one with a difference to the
// payout), its lines and exit codes, bad arguments, and a run killed after
// its first settlement and started again.
#include "settlement/abrechnungs_buchung.h"
#include "support/jahres_berichte.h"
#include "support/private_bus.h"
#include "support/qt_printers.h"
#include "support/waiting.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

namespace jb = jahresberichte;
const QString kSaldino = QStringLiteral(SALDINO_OUTPUT_DIR "/saldino");

struct Lauf {
    int exitCode = -1;
    QStringList zeilen;
    QString fehler;
};

class AlleBuchen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(berichte.isValid());
        ordner = QDir(berichte.path());
    }

    void Verbinden(const QStringList& fibulonArgumente = {}) {
        PrivateBusOptions optionen;
        optionen.books = BooksDescription::Default();
        optionen.books.accounts.append({1360, QStringLiteral("Geldtransit"), 2, 5, 0, 0});
        optionen.hostArguments = fibulonArgumente;
        ASSERT_TRUE(bus.Start(optionen));
    }

    QString RegisterPfad() const {
        return bus.ProcessEnvironment().value(QStringLiteral("XDG_DATA_HOME")) +
               QStringLiteral("/saldino/gebuchte_abrechnungen.txt");
    }

    void Starten(QProcess& saldino, const QStringList& argumente) {
        QProcessEnvironment env = bus.ProcessEnvironment();
        env.remove(QStringLiteral("DISPLAY")); // needs none
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("none-at-all"));
        saldino.setProcessEnvironment(env);
        saldino.start(kSaldino, argumente);
        ASSERT_TRUE(waiting::ForStart(saldino));
    }

    Lauf Ausfuehren(const QStringList& argumente) {
        QProcess saldino;
        Starten(saldino, argumente);
        EXPECT_TRUE(waiting::ForExit(saldino));
        Lauf lauf;
        lauf.exitCode = saldino.exitStatus() == QProcess::NormalExit ? saldino.exitCode() : -2;
        lauf.zeilen =
            QString::fromUtf8(saldino.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        lauf.fehler = QString::fromUtf8(saldino.readAllStandardError());
        return lauf;
    }

    static QString ZeileMit(const Lauf& lauf, const QString& id) {
        for (const QString& zeile : lauf.zeilen)
            if (zeile.contains(id))
                return zeile;
        return QString();
    }

    QTemporaryDir berichte;
    QDir ordner;
    PrivateBus bus;
};

TEST_F(AlleBuchen, PostsTheNewListsThePostedAndLeavesTheQuestion) {
    ASSERT_FALSE(jb::Schreiben(ordner, "a.txt", jb::Monatsende().Utf8()).isEmpty());
    ASSERT_FALSE(jb::Schreiben(ordner, "b.txt", jb::Einmonat().Utf8()).isEmpty());
    const QString c = jb::Schreiben(ordner, "c.txt", jb::Differenz().Utf8());
    Verbinden();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(RegisterPfad()).path()));
    ASSERT_EQ(CAbrechnungsBuchung(RegisterPfad())
                  .Eintragen(jb::Einmonat().settlementId, QDate(2010, 3, 30), QStringLiteral("AZ"),
                             5, QDate(2010, 3, 29)),
              QString());

    // A folder and a file beside it, as a user names them.
    const Lauf lauf = Ausfuehren({QStringLiteral("--alle-buchen"), QStringLiteral("--belegkreis"),
                                  QStringLiteral("AZ"), ordner.path()});
    EXPECT_EQ(lauf.exitCode, 1) << lauf.fehler.toStdString();
    EXPECT_EQ(lauf.zeilen.size(), 4) << lauf.zeilen.join(u'\n').toStdString();
    EXPECT_TRUE(ZeileMit(lauf, jb::Monatsende().settlementId)
                    .endsWith(QStringLiteral(": gebucht am %1 (Belege AZ-17, AZ-18)")
                                  .arg(QDate::currentDate().toString(u"dd.MM.yyyy"))))
        << lauf.zeilen.join(u'\n').toStdString();
    EXPECT_TRUE(ZeileMit(lauf, jb::Einmonat().settlementId)
                    .endsWith(u": gebucht am 30.03.2010 (Beleg AZ-5)"));
    EXPECT_TRUE(ZeileMit(lauf, jb::Differenz().settlementId).contains(u": Rückfrage: "));
    EXPECT_EQ(lauf.zeilen.last(),
              QStringLiteral("3 Abrechnungen: 1 jetzt gebucht, 2 im Buchungsstapel, 1 mit "
                             "Rückfrage, 0 mit Fehler, 0 nicht gebucht."));
    const QList<PostedBooking> gebucht = bus.ListBookings();
    ASSERT_EQ(gebucht.size(), 2);
    EXPECT_TRUE(gebucht[0].text.contains(u"(Teil 1 von 2, 02.2010)"));
    EXPECT_TRUE(gebucht[1].text.contains(u"(Teil 2 von 2, 03.2010)"));

    // Without the settlement that needs its question nothing is left.
    ASSERT_TRUE(QFile::remove(c));
    const Lauf wieder = Ausfuehren({QStringLiteral("--alle-buchen"), ordner.path()});
    EXPECT_EQ(wieder.exitCode, 0) << wieder.zeilen.join(u'\n').toStdString();
    EXPECT_EQ(bus.ListBookings().size(), 2);
}

// A settlement in pounds needs the euros the bank credited, which only the
// user can type: the run leaves it with its question, whether or not its
// rates are known, and posts the others.
TEST_F(AlleBuchen, ASettlementInAnotherCurrencyIsLeftWithItsQuestion) {
    testreport::Report pfund = jb::Einmonat();
    pfund.currency = QStringLiteral("GBP");
    ASSERT_FALSE(jb::Schreiben(ordner, "a.txt", jb::Monatsende().Utf8()).isEmpty());
    ASSERT_FALSE(jb::Schreiben(ordner, "b.txt", pfund.Utf8()).isEmpty());
    Verbinden();
    const Lauf lauf = Ausfuehren({QStringLiteral("--alle-buchen"), QStringLiteral("--belegkreis"),
                                  QStringLiteral("AZ"), ordner.path()});
    EXPECT_EQ(lauf.exitCode, 1) << lauf.zeilen.join(u'\n').toStdString();
    EXPECT_TRUE(ZeileMit(lauf, pfund.settlementId)
                    .contains(QStringLiteral(": Rückfrage: Die Abrechnung lautet auf GBP.")))
        << lauf.zeilen.join(u'\n').toStdString();
    EXPECT_EQ(bus.ListBookings().size(), 2) << "the settlement in euros, in its two parts";

    // The year in euros: without March's rate the pounds are left out and
    // named; at 0,5000 they count as 42,50 euros.
    const QStringList ohneKurs =
        Ausfuehren({QStringLiteral("--jahresuebersicht"), ordner.path()}).zeilen;
    ASSERT_FALSE(ohneKurs.isEmpty());
    EXPECT_TRUE(ohneKurs.last().endsWith(u";59,50")) << ohneKurs.join(u'\n').toStdString();
    const QString daten = bus.ProcessEnvironment().value(QStringLiteral("XDG_DATA_HOME"));
    ASSERT_TRUE(QDir().mkpath(daten + QStringLiteral("/saldino")));
    QFile kurse(daten + QStringLiteral("/saldino/kurse.csv"));
    ASSERT_TRUE(kurse.open(QIODevice::WriteOnly));
    kurse.write("Monat;W\xc3\xa4hrung;Kurs\n2010-03;GBP;0,5000\n");
    kurse.close();
    const QStringList mitKurs =
        Ausfuehren({QStringLiteral("--jahresuebersicht"), ordner.path()}).zeilen;
    ASSERT_FALSE(mitKurs.isEmpty());
    EXPECT_TRUE(mitKurs.last().endsWith(u";102,00")) << mitKurs.join(u'\n').toStdString();
}

TEST_F(AlleBuchen, RefusesBadArgumentsWithExitCodeTwo) {
    Verbinden();
    const QString a = jb::Schreiben(ordner, "a.txt", jb::Monatsende().Utf8());
    const std::vector<QStringList> faelle = {
        {QStringLiteral("--alle-buchen")},
        {QStringLiteral("--alle-buchen"), ordner.filePath(QStringLiteral("fehlt.txt"))},
        {QStringLiteral("--alle-buchen"), QStringLiteral("--schnell"), a},
    };
    for (const QStringList& argumente : faelle) {
        const Lauf lauf = Ausfuehren(argumente);
        EXPECT_EQ(lauf.exitCode, 2) << argumente.join(u' ').toStdString();
        EXPECT_TRUE(lauf.fehler.contains(u"Aufruf: saldino --alle-buchen"));
    }
    EXPECT_TRUE(bus.ListBookings().isEmpty());
}

// The year as CSV on standard output, with no host asked and nothing posted.
TEST_F(AlleBuchen, PrintsTheYearOverviewAsCsv) {
    ASSERT_FALSE(jb::Schreiben(ordner, "a.txt", jb::Monatsende().Utf8()).isEmpty());
    ASSERT_FALSE(jb::Schreiben(ordner, "c.txt", jb::Differenz().Utf8()).isEmpty());
    Verbinden();
    const Lauf lauf = Ausfuehren({QStringLiteral("--jahresuebersicht"), ordner.path()});
    EXPECT_EQ(lauf.exitCode, 0) << lauf.fehler.toStdString();
    ASSERT_EQ(lauf.zeilen.size(), 5) << lauf.zeilen.join(u'\n').toStdString();
    EXPECT_TRUE(lauf.zeilen[0].startsWith(u"Monat;DE 19 netto;DE 19 USt;"));
    EXPECT_EQ(lauf.zeilen[1].section(u';', 0, 0), QStringLiteral("02.2010"));
    EXPECT_TRUE(lauf.zeilen[4].startsWith(u"Summe;") && lauf.zeilen[4].endsWith(u";79,50"))
        << lauf.zeilen[4].toStdString();
    EXPECT_TRUE(bus.ListBookings().isEmpty());
}

// /proc says whether fibulon halted itself (SIGSTOP) on the call it was told.
bool Angehalten(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype klammer = text.lastIndexOf(')');
    return klammer > 0 && text.mid(klammer + 2, 1) == "T";
}

// Saldino is killed once its first settlement is posted and registered
// (fibulon holds the commit of its number): the next run posts only the rest.
TEST_F(AlleBuchen, ARunKilledAfterTheFirstSettlementPostsOnlyTheRestWhenRunAgain) {
    ASSERT_FALSE(jb::Schreiben(ordner, "b.txt", jb::Einmonat().Utf8()).isEmpty());
    ASSERT_FALSE(jb::Schreiben(ordner, "d.txt", jb::Spaet().Utf8()).isEmpty());
    Verbinden({QStringLiteral("--stop-on-call"), QStringLiteral("Booking.23")});
    QProcess saldino;
    Starten(saldino, {QStringLiteral("--alle-buchen"), ordner.path()});
    ASSERT_TRUE(waiting::Until([&] { return Angehalten(bus.HostPid()); }));
    waiting::Kill(saldino);
    bus.ContinueHost();
    ASSERT_EQ(bus.ListBookings().size(), 1);
    ASSERT_TRUE(bus.RestartHost({QStringLiteral("--books"), bus.BooksPath()}));

    const Lauf lauf = Ausfuehren({QStringLiteral("--alle-buchen"), ordner.path()});
    EXPECT_EQ(lauf.exitCode, 0) << lauf.zeilen.join(u'\n').toStdString();
    const QList<PostedBooking> gebucht = bus.ListBookings();
    ASSERT_EQ(gebucht.size(), 2);
    EXPECT_TRUE(gebucht[0].text.contains(jb::Einmonat().settlementId));
    EXPECT_TRUE(gebucht[1].text.contains(jb::Spaet().settlementId));
    EXPECT_NE(gebucht[0].documentNumber, gebucht[1].documentNumber);
}

} // namespace

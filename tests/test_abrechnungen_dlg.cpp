// The list "Abrechnungen" in the main dialog attached to the real fibulon:
// three settlements read at once (one across a month end, one posted
// before, one needing the difference question), "Alle neuen buchen", the
// progress it shows, the question left for the main dialog and the
// settlement opened there alone by a double-click; the year overview.
#include "dialogs/abrechnungen_dlg.h"
#include "dialogs/jahresuebersicht_dlg.h"
#include "settlement/abrechnungs_buchung.h"
#include "settlement/gebuchte_abrechnungen.h"
#include "support/jahres_berichte.h"
#include "support/qt_printers.h"
#include "support/split_booking_fixture.h"
#include "support/waiting.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

namespace jb = jahresberichte;

class AbrechnungenDlg : public SplitBookingTest {
public:
    void SetUp() override {
        BooksDescription books = BooksDescription::Default();
        books.accounts.append({1360, QStringLiteral("Geldtransit"), 2, 5, 0, 0});
        Open(books);
        const QString ordner = env.root() + QStringLiteral("/downloads/");
        pfade = {ordner + "c.txt", ordner + "a.txt", ordner + "b.txt"};
        ASSERT_TRUE(WriteFileBytes(pfade[0], jb::Differenz().Utf8()));
        ASSERT_TRUE(WriteFileBytes(pfade[1], jb::Monatsende().Utf8()));
        ASSERT_TRUE(WriteFileBytes(pfade[2], jb::Einmonat().Utf8()));
        ASSERT_EQ(CAbrechnungsBuchung(CGebuchteAbrechnungen::StandardPfad())
                      .Eintragen(jb::Einmonat().settlementId, QDate(2010, 3, 30),
                                 QStringLiteral("AZ"), 5, QDate(2010, 3, 29)),
                  QString());
        boxes.clear();
    }

    // Runs schritt once the list is up, while the main dialog imports pfade.
    bool MitListe(const std::function<void(CAbrechnungenDlg&)>& schritt) {
        bool getan = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* liste = qobject_cast<CAbrechnungenDlg*>(QApplication::activeModalWidget());
            if (getan || !liste || !liste->isVisible())
                return;
            getan = true;
            timer.stop();
            schritt(*liste);
            if (liste->isVisible())
                liste->reject();
        });
        timer.start();
        dlg->AbrechnungEinlesen(pfade);
        return getan;
    }

    static QStringList Spalte(const QTreeWidget* liste, int spalte) {
        QStringList texte;
        for (int i = 0; i < liste->topLevelItemCount(); ++i)
            texte << liste->topLevelItem(i)->text(spalte);
        return texte;
    }

    QStringList pfade;
};

TEST_F(AbrechnungenDlg, PostsTheNewLeavesTheQuestionAndOpensItAlone) {
    QStringList fortschritt;
    QStringList zustaendeVorher, zustaendeNachher;
    ASSERT_TRUE(MitListe([&](CAbrechnungenDlg& liste) {
        zustaendeVorher = Spalte(liste.m_liste, 6);
        EXPECT_EQ(Spalte(liste.m_liste, 0),
                  (QStringList{jb::Monatsende().settlementId, jb::Einmonat().settlementId,
                               jb::Differenz().settlementId}));
        EXPECT_EQ(Spalte(liste.m_liste, 3), (QStringList{"59,50", "21,25", "20,00"}));
        EXPECT_EQ(Spalte(liste.m_liste, 4), (QStringList{"6", "3", "3"}));
        QObject::connect(&liste, &CAbrechnungenDlg::FortschrittGezeigt,
                         [&](const QString& text) { fortschritt << text; });
        liste.m_comboBelegkreis->setCurrentIndex(liste.m_comboBelegkreis->findText("AZ"));
        liste.m_btnAlleBuchen->click();
        zustaendeNachher = Spalte(liste.m_liste, 6);
        EXPECT_FALSE(liste.m_btnAlleBuchen->isEnabled());
        // The question opens alone in the main dialog.
        Q_EMIT liste.m_liste->itemDoubleClicked(liste.m_liste->topLevelItem(2), 0);
    }));
    EXPECT_EQ(zustaendeVorher.mid(0, 2),
              (QStringList{"neu", "gebucht am 30.03.2010 (Beleg AZ-5)"}));
    EXPECT_TRUE(zustaendeVorher.value(2).startsWith(u"Rückfrage: Die Zeilen der Abrechnung"));
    EXPECT_EQ(fortschritt,
              QStringList{"Abrechnung 1 von 1: " + jb::Monatsende().settlementId + ", 2 Teile"});
    EXPECT_EQ(zustaendeNachher.value(0),
              QStringLiteral("gebucht am %1 (Belege AZ-17, AZ-18)").arg(Today()));
    EXPECT_EQ(zustaendeNachher.value(2), zustaendeVorher.value(2));

    const QList<PostedBooking> gebucht = bus.ListBookings();
    ASSERT_EQ(gebucht.size(), 2);
    EXPECT_TRUE(gebucht[0].text.contains(u"(Teil 1 von 2, 02.2010)"));
    EXPECT_TRUE(gebucht[1].text.contains(u"(Teil 2 von 2, 03.2010)"));
    // The settlement with the question is in the main dialog, asked as today.
    EXPECT_EQ(dlg->m_strAbrechnungsId, jb::Differenz().settlementId);
    bool gefragt = false;
    for (const platform::MessageRequest& r : boxes.requests())
        gefragt = gefragt || r.text.contains(u"Differenz zur Auszahlung laut Amazon");
    EXPECT_TRUE(gefragt);
}

// A folder stands for its files: the three reports in it open the list, and
// a report alone in its folder is read into the main dialog as today.
TEST_F(AbrechnungenDlg, AFolderStandsForItsFiles) {
    pfade = {env.root() + QStringLiteral("/downloads")};
    QStringList ids;
    ASSERT_TRUE(MitListe([&](CAbrechnungenDlg& liste) { ids = Spalte(liste.m_liste, 0); }));
    EXPECT_EQ(ids.size(), 3);

    const QString einzeln = env.root() + QStringLiteral("/einzeln");
    ASSERT_TRUE(WriteFileBytes(einzeln + QStringLiteral("/a.txt"), jb::Monatsende().Utf8()));
    EXPECT_TRUE(dlg->AbrechnungEinlesen(QStringList{einzeln}));
    EXPECT_EQ(dlg->m_strAbrechnungsId, jb::Monatsende().settlementId);
}

// The year at a glance: the months of all three, and a total equal to the payouts.
TEST_F(AbrechnungenDlg, YearOverviewSumsToThePayoutsAndSavesAsCsv) {
    CJahresUebersicht jahr;
    ASSERT_TRUE(MitListe([&](CAbrechnungenDlg& liste) {
        jahr = CJahresUebersicht::Aus(liste.Stapel().Eintraege());
    }));
    ASSERT_EQ(jahr.m_arrMonate.size(), 3);
    const CJahresMonat summe = jahr.Summe();
    EXPECT_EQ(summe.m_nAuszahlungCent, 5950 + 2125 + 2000);
    EXPECT_EQ(summe.SummeCent(), summe.m_nAuszahlungCent);
    EXPECT_EQ(summe.m_nGebuehrenCent, -(750 + 300 + 375 + 400));
    EXPECT_EQ(summe.m_umsatzUSt.value(jahr.m_arrBehandlungen.value(0)), 798 + 319 + 399 + 479);

    CJahresuebersichtDlg dialog(jahr);
    const QString csv = env.root() + QStringLiteral("/jahr.csv");
    ASSERT_TRUE(dialog.CsvSpeichern(csv));
    QFile datei(csv);
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    const QStringList zeilen = QString::fromUtf8(datei.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(zeilen.size(), 5);
    EXPECT_TRUE(zeilen[0].startsWith(u"Monat;DE 19 netto;DE 19 USt;Erstattungen;Gebühren;"))
        << zeilen[0].toStdString();
    EXPECT_TRUE(zeilen[1].startsWith(u"02.2010;42,02;7,98;0,00;-7,50;")) << zeilen[1].toStdString();
    EXPECT_TRUE(zeilen[4].startsWith(u"Summe;") && zeilen[4].endsWith(u";100,75"))
        << zeilen[4].toStdString();
    // A file that cannot be written gets a message and nothing else.
    EXPECT_FALSE(dialog.CsvSpeichern(env.root() + QStringLiteral("/fehlt/jahr.csv")));
    ASSERT_FALSE(boxes.requests().empty());
    EXPECT_TRUE(boxes.requests().back().text.startsWith(u"Die Jahresübersicht lässt sich nicht"));
}

} // namespace

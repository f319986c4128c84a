// A settlement in pounds or zloty read into the main dialog and posted into
// the real fibulon: the list in euros at the monthly rates, the euros the
// bank credited typed into "Gutgeschrieben (EUR)", each converted line with
// its original, the difference on its own account; a month without a rate
// that waits for "Kurse…"; and the draft that keeps all of it.
#include "controls/report_ctrl.h"
#include "dialogs/amazon_dlg.h"
#include "dialogs/kurse_dlg.h"
#include "dialogs/uebersicht_dlg.h"
#include "resources/resource_ids.h"
#include "sales/entwurf.h"
#include "settlement/fremdwaehrungs_plan.h"
#include "support/dialog_driver.h"
#include "support/pfund_bericht.h"
#include "support/split_booking_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace {

using testreport::Report;

const QString kId = QStringLiteral("11223344556");

class FremdwaehrungImport : public SplitBookingTest {
public:
    void SetUp() override {
        BooksDescription books = BooksDescription::Default();
        books.bookingYear = QStringLiteral("2026");
        books.accounts.append({1360, QStringLiteral("Geldtransit"), 2, 5, 0, 0});
        Open(books);
        boxes.clear();
    }
    QString Bericht(const Report& r) {
        const QString path = env.root() + QStringLiteral("/downloads/abrechnung.txt");
        EXPECT_TRUE(WriteFileBytes(path, testreport::MitTausenderkomma(r)));
        return path;
    }
    void Kurse(const QByteArray& zeilen) {
        QDir().mkpath(env.dataHome() + QStringLiteral("/saldino"));
        ASSERT_TRUE(WriteFileBytes(env.dataHome() + QStringLiteral("/saldino/kurse.csv"),
                                   "Monat;W\xc3\xa4hrung;Kurs\n" + zeilen));
    }
    void Belegkreis() {
        dlg->m_comboBelegkreis->setCurrentIndex(
            dlg->m_comboBelegkreis->findText(QStringLiteral("AZ")));
    }
    // The lines of every booking fibulon holds, header first.
    QList<QStringList> Gebucht() const {
        QList<QStringList> out;
        for (const PostedBooking& b : bus.ListBookings())
            out << b.text.split(u'\n');
        return out;
    }
};

QString Zeile(const QStringList& buchung, const QString& teil) {
    for (const QString& z : buchung)
        if (z.contains(teil))
            return z;
    return QString();
}

// March at 0,8500 and April at 0,8612: the list in euros reconciles to
// 0,00, the field holds the converted payout until the bank's 1.300,00 is
// typed; each line books its original at its month's rate, and the last
// part takes the bank's euros with the shortfall on 2150.
TEST_F(FremdwaehrungImport, PoundsAcrossAMonthEndBookTheBanksEurosWithTheDifference) {
    Kurse("2026-03;GBP;0,8500\n2026-04;GBP;0,8612\n");
    ASSERT_TRUE(dlg->AbrechnungEinlesen(Bericht(testreport::UeberMonatsende("GBP"))));
    EXPECT_EQ(dlg->m_editRestbetrag->text(), QStringLiteral("0,00"));
    ASSERT_TRUE(dlg->m_editGutgeschrieben->isEnabled());
    EXPECT_EQ(dlg->m_editGutgeschrieben->text(), dlg->m_editUeberwiesen->text());
    dlg->m_editGutgeschrieben->setText(QStringLiteral("1.300,00"));
    // The Übersicht shows it as it will be booked: originals and the difference.
    {
        ModalDriver driver;
        driver.OnNext<CUebersichtDlg>([](CUebersichtDlg* uebersicht) {
            QStringList texte;
            for (QTreeWidgetItemIterator it(uebersicht->m_treeGesamt); *it; ++it)
                for (int spalte = 0; spalte < (*it)->columnCount(); ++spalte)
                    texte << (*it)->text(spalte);
            const QString alles = texte.join(u'|');
            EXPECT_TRUE(alles.contains(QStringLiteral("GBP"))) << alles.toStdString();
            EXPECT_TRUE(alles.contains(CFremdwaehrungsPlan::Kursdifferenztext(kId)))
                << alles.toStdString();
            uebersicht->reject();
        });
        QTest::mouseClick(dlg->m_btnUebersicht, Qt::LeftButton);
        ASSERT_TRUE(driver.AllRan());
    }
    Belegkreis();
    Post();

    const QList<QStringList> buchungen = Gebucht();
    ASSERT_EQ(buchungen.size(), 2) << boxes.requests().size();
    const QStringList& maerz = buchungen[0];
    const QStringList& april = buchungen[1];
    // 1.234,56 + 19,99 pounds of sales and 185,18 of fees at 0,85.
    EXPECT_TRUE(Zeile(maerz, QStringLiteral("203-1"))
                    .endsWith(QStringLiteral(
                        "1.452,42;;8400;0;\"\";\"\";\"EUR\";\"\";\"\";1.234,56;\"GBP\";0,8500")))
        << maerz.join(u'\n').toStdString();
    EXPECT_TRUE(Zeile(maerz, QStringLiteral("Gebühren"))
                    .endsWith(QStringLiteral(
                        "-217,86;;3106;0;\"\";\"\";\"EUR\";\"\";\"\";-185,18;\"GBP\";0,8500")))
        << maerz.join(u'\n').toStdString();
    EXPECT_TRUE(april[0].contains(QStringLiteral(";1.300,00;1200;"))) << april[0].toStdString();
    const QString differenz = Zeile(april, CFremdwaehrungsPlan::Kursdifferenztext(kId));
    EXPECT_TRUE(differenz.contains(QStringLiteral(";;2150;0;\"\";\"\";\"EUR\"")))
        << april.join(u'\n').toStdString();
    EXPECT_TRUE(
        Zeile(april, QStringLiteral("203-3")).endsWith(QStringLiteral("100,00;\"GBP\";0,8612")))
        << april.join(u'\n').toStdString();
    EXPECT_EQ(bus.CheckData(), QStringLiteral("ok\n"));
    // Posted: the field is empty and off again, as for the next payout.
    EXPECT_FALSE(dlg->m_editGutgeschrieben->isEnabled());
    EXPECT_TRUE(dlg->m_editGutgeschrieben->text().isEmpty());
}

// Zloty without a rate for March: read, named with currency and month,
// the list untouched; "Kurse…" shows the month, the typed rate is stored
// in kurse.csv and the settlement comes into the list and is posted.
TEST_F(FremdwaehrungImport, AMonthWithoutARateWaitsForKurseAndIsPostedAfterIt) {
    Kurse("2026-04;PLN;4,2783\n");
    const QString pfad = Bericht(testreport::UeberMonatsende("PLN"));
    EXPECT_FALSE(dlg->AbrechnungEinlesen(pfad));
    ASSERT_EQ(boxes.requests().size(), 1u);
    const QString meldung = boxes.requests()[0].text;
    EXPECT_TRUE(meldung.contains(QStringLiteral("PLN")) &&
                meldung.contains(QStringLiteral("03/2026")) &&
                !meldung.contains(QStringLiteral("04/2026")))
        << meldung.toStdString();
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 0);
    EXPECT_FALSE(dlg->m_btnBuchen->isEnabled());

    boxes.clear();
    {
        ModalDriver driver;
        driver.OnNext<CKurseDlg>([](CKurseDlg* kurse) {
            ASSERT_EQ(kurse->m_tabelle->rowCount(), 2);
            EXPECT_EQ(kurse->m_tabelle->item(0, CKurseDlg::SpalteMonat)->text(),
                      QStringLiteral("03/2026"));
            EXPECT_TRUE(kurse->m_tabelle->item(0, CKurseDlg::SpalteKurs)->text().isEmpty());
            EXPECT_EQ(kurse->m_tabelle->item(1, CKurseDlg::SpalteKurs)->text(),
                      QStringLiteral("4,2783"));
            // A typo first: named, and nothing stored.
            kurse->m_tabelle->item(0, CKurseDlg::SpalteKurs)->setText(QStringLiteral("4.2,1"));
            EXPECT_FALSE(kurse->Speichern());
            kurse->m_tabelle->item(0, CKurseDlg::SpalteKurs)->setText(QStringLiteral("4,2690"));
            if (kurse->Speichern())
                kurse->accept();
        });
        QTest::mouseClick(dlg->m_btnKurse, Qt::LeftButton);
        ASSERT_TRUE(driver.AllRan());
    }
    ASSERT_GE(boxes.requests().size(), 1u);
    EXPECT_TRUE(boxes.requests()[0].text.contains(QStringLiteral("4.2,1")));
    EXPECT_TRUE(ReadFileBytes(env.dataHome() + QStringLiteral("/saldino/kurse.csv"))
                    .contains("2026-03;PLN;4,2690"));
    ASSERT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 4);
    EXPECT_EQ(dlg->m_editRestbetrag->text(), QStringLiteral("0,00"));
    Belegkreis();
    Post();
    const QList<QStringList> buchungen = Gebucht();
    ASSERT_EQ(buchungen.size(), 2);
    EXPECT_TRUE(Zeile(buchungen[0], QStringLiteral("203-2"))
                    .endsWith(QStringLiteral("19,99;\"PLN\";4,2690")));
    EXPECT_EQ(bus.CheckData(), QStringLiteral("ok\n"));
}

// The draft keeps the settlement's rates, originals and the typed euros:
// restored into a fresh list it books the same as before.
TEST_F(FremdwaehrungImport, TheDraftKeepsWhatTheConversionNeeds) {
    Kurse("2026-03;GBP;0,8500\n2026-04;GBP;0,8612\n");
    ASSERT_TRUE(dlg->AbrechnungEinlesen(Bericht(testreport::UeberMonatsende("GBP"))));
    dlg->m_editGutgeschrieben->setText(QStringLiteral("1.400,00"));
    Belegkreis();
    const std::optional<QByteArray> datei = EntwurfSchreiben(dlg->EntwurfNehmen());
    ASSERT_TRUE(datei);
    const std::optional<CEntwurf> entwurf = EntwurfLesen(*datei);
    ASSERT_TRUE(entwurf);
    EXPECT_EQ(entwurf->m_strWaehrung, QStringLiteral("GBP"));
    EXPECT_EQ(entwurf->m_strKurse, QStringLiteral("2026-03=0,8500;2026-04=0,8612"));
    dlg->ResetAfterPosting();
    ASSERT_FALSE(dlg->m_editGutgeschrieben->isEnabled());
    dlg->EntwurfWiederherstellen(*entwurf);
    EXPECT_EQ(dlg->m_editGutgeschrieben->text(), QStringLiteral("1.400,00"));
    Post();
    const QList<QStringList> buchungen = Gebucht();
    ASSERT_EQ(buchungen.size(), 2);
    EXPECT_TRUE(Zeile(buchungen[1], CFremdwaehrungsPlan::Kursdifferenztext(kId))
                    .contains(QStringLiteral(";;2660;")))
        << buchungen[1].join(u'\n').toStdString();
}

// The originals belong to the sales as imported: a changed account still
// books, a changed amount or a missing bank figure refuses with a message
// and posts nothing.
TEST_F(FremdwaehrungImport, OnlyTheImportedAmountsCanBeBookedInTheCurrency) {
    Kurse("2026-03;GBP;0,8500\n2026-04;GBP;0,8612\n");
    struct Fall {
        const char* name;
        std::function<void(CAmazonDlg&)> aendern;
        const char* meldung; // empty: posted
    } const faelle[] = {
        {"no credited euros", [](CAmazonDlg& d) { d.m_editGutgeschrieben->clear(); },
         "Gutgeschrieben (EUR)"},
        {"an amount changed",
         [](CAmazonDlg& d) {
             d.m_arrVerkaeufe[1].m_strVerkaufspreis = QStringLiteral("20,00");
             d.m_arrVerkaeufe[2].m_strVerkaufspreis = QStringLiteral("-20,00");
         },
         "nach dem Einlesen ge\xc3\xa4ndert"},
        {"an account changed",
         [](CAmazonDlg& d) { d.m_arrVerkaeufe[0].m_strKonto = QStringLiteral("8401"); }, ""},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(dlg->AbrechnungEinlesen(Bericht(testreport::UeberMonatsende("GBP"))));
        f.aendern(*dlg);
        Belegkreis();
        const qsizetype vorher = bus.ListBookings().size();
        Post({platform::IDYES});
        if (*f.meldung) {
            EXPECT_EQ(bus.ListBookings().size(), vorher);
            ASSERT_FALSE(boxes.requests().empty());
            EXPECT_TRUE(boxes.requests()[0].text.contains(QString::fromUtf8(f.meldung)))
                << boxes.requests()[0].text.toStdString();
            dlg->ResetAfterPosting();
        } else {
            EXPECT_EQ(bus.ListBookings().size(), vorher + 2);
        }
    }
}

} // namespace

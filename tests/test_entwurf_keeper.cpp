// The draft of unposted work kept beside the main dialog: written after each
// change, removed once posted or emptied, offered back at the next start,
// and a file it cannot read set aside instead of lost.
#include "app/entwurf_keeper.h"
#include "sales/entwurf.h"
#include "support/split_booking_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <vector>

namespace {

const QString kFrage = QStringLiteral("Es gibt nicht gebuchte Verkäufe aus der letzten Sitzung. "
                                      "Sollen sie wiederhergestellt werden?");

class EntwurfKeeperTest : public SplitBookingTest {
protected:
    QString DraftPath() const { return env.dataHome() + QStringLiteral("/saldino/entwurf.json"); }

    std::optional<CEntwurf> Draft() const {
        QFile file(DraftPath());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return EntwurfLesen(file.readAll());
    }

    void StartKeeper() {
        keeper = std::make_unique<CEntwurfKeeper>(*dlg, CEntwurfKeeper::DefaultPath());
        ASSERT_EQ(keeper->Path(), DraftPath());
        keeper->OfferRestore();
        keeper->Start();
    }

    // A second session on the same data folder: a new dialog and keeper;
    // a question gets the answer given.
    void Restart(int answer = platform::IDNO) {
        keeper.reset();
        dlg = std::make_unique<CAmazonDlg>();
        ASSERT_EQ(dlg->OnInitDialog(), CAmazonDlg::InitResult::Ready);
        boxes.clear();
        boxes.AnswerNext(answer);
        StartKeeper();
    }

    static void Settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    std::unique_ptr<CEntwurfKeeper> keeper;
};

TEST_F(EntwurfKeeperTest, EveryChangeIsKeptAndAnEmptyListLeavesNoDraft) {
    Open();
    StartKeeper();
    EXPECT_FALSE(QFileInfo::exists(DraftPath()));

    TypeInto(dlg->m_editUeberwiesen, QStringLiteral("27,90"));
    Settle();
    ASSERT_TRUE(Draft().has_value());
    EXPECT_EQ(Draft()->m_strUeberwiesen, QStringLiteral("27,90"));
    EXPECT_TRUE(Draft()->m_arrVerkaeufe.isEmpty());

    EnterSales({kVerkaufA});
    Settle();
    ASSERT_EQ(Draft()->m_arrVerkaeufe.size(), 1);
    EXPECT_EQ(Draft()->m_arrVerkaeufe[0], dlg->m_arrVerkaeufe[0]);
    SetPosting(QDate(2010, 3, 15), QStringLiteral("AZ"), QStringLiteral("Auszahlung"));
    Settle();
    EXPECT_TRUE(*Draft() == dlg->EntwurfNehmen());
    EXPECT_EQ(Draft()->m_strBelegkreis, QStringLiteral("AZ"));

    // No temporary files are left beside it.
    EXPECT_EQ(QDir(env.dataHome() + QStringLiteral("/saldino")).entryList(QDir::Files),
              QStringList{QStringLiteral("entwurf.json")});

    // The list emptied and the payout back at zero: nothing left to keep.
    dlg->m_listVerkaeufe->SetItemState(0, CReportCtrl::LVIS_SELECTED, CReportCtrl::LVIS_SELECTED);
    boxes.AnswerNext(platform::IDYES);
    dlg->m_btnLoeschen->click();
    Settle();
    ASSERT_TRUE(Draft().has_value()); // the payout is still there
    TypeInto(dlg->m_editUeberwiesen, QStringLiteral("0"));
    Settle();
    EXPECT_FALSE(QFileInfo::exists(DraftPath()));
}

// Each thing the draft keeps, changed through the dialog as a user would,
// reaches the file: the dialog reports it, not a list of its widgets.
struct FieldChange {
    const char* field;
    std::function<void(CAmazonDlg&)> change;
};

TEST_F(EntwurfKeeperTest, EveryFieldOfTheDraftIsSavedWhenItChanges) {
    Open();
    StartKeeper();
    TypeWorkedExample();
    Settle();
    const std::vector<FieldChange> changes = {
        {"ustId", [](CAmazonDlg& d) { QTest::mouseClick(d.m_chkUStId, Qt::LeftButton); }},
        {"ustId back", [](CAmazonDlg& d) { QTest::mouseClick(d.m_chkUStId, Qt::LeftButton); }},
        {"ustLuxemburg",
         [](CAmazonDlg& d) { TypeInto(d.m_editUStLuxemburg, QStringLiteral("16,00")); }},
        {"gegenkonto", [](CAmazonDlg& d) { TypeInto(d.m_editGegenkonto, QStringLiteral("3125")); }},
        {"powerseller",
         [](CAmazonDlg& d) { QTest::mouseClick(d.m_chkPowerseller, Qt::LeftButton); }},
        {"powerseller back",
         [](CAmazonDlg& d) { QTest::mouseClick(d.m_chkPowerseller, Qt::LeftButton); }},
        {"festeGebuehr",
         [](CAmazonDlg& d) { TypeInto(d.m_editFesteGebuehr, QStringLiteral("1,10")); }},
        {"ueberwiesen",
         [](CAmazonDlg& d) { TypeInto(d.m_editUeberwiesen, QStringLiteral("30,00")); }},
        {"verkaeufe",
         [](CAmazonDlg& d) {
             CVerkaufData v = d.m_arrVerkaeufe[0];
             v.m_strBuchungstext = QStringLiteral("Bestellung 3");
             d.VerkaufAnhaengen(v);
             d.RecalcTotals();
         }},
        {"buchungsdatum",
         [](CAmazonDlg& d) { d.m_dateBuchungsdatum->setDate(QDate(2010, 3, 20)); }},
        {"belegkreis",
         [](CAmazonDlg& d) {
             d.m_comboBelegkreis->setCurrentIndex(
                 d.m_comboBelegkreis->findText(QStringLiteral("BANK")));
         }},
        {"hauptbuchungstext",
         [](CAmazonDlg& d) { TypeInto(d.m_editBuchungstext, QStringLiteral("Neu")); }},
        {"geldkonto", [](CAmazonDlg& d) { TypeInto(d.m_editGeldkonto, QStringLiteral("1000")); }},
    };
    for (const FieldChange& c : changes) {
        const CEntwurf before = *Draft();
        c.change(*dlg);
        Settle();
        ASSERT_TRUE(Draft().has_value()) << c.field;
        EXPECT_FALSE(*Draft() == before) << c.field << " did not reach the draft";
        EXPECT_TRUE(*Draft() == dlg->EntwurfNehmen()) << c.field;
    }
}

TEST_F(EntwurfKeeperTest, JaRestoresEverythingTotalsIncluded) {
    Open();
    StartKeeper();
    TypeWorkedExample();
    TypeInto(dlg->m_editGeldkonto, QStringLiteral("1000"));
    Settle();
    const CEntwurf before = dlg->EntwurfNehmen();
    const QStringList totals{dlg->m_editSummeSummen->text(), dlg->m_editSummeFesteGebuehren->text(),
                             dlg->m_editSummeGebuehren->text(), dlg->m_editRestbetrag->text()};

    Restart(platform::IDYES);
    ASSERT_EQ(boxes.texts(), QStringList{kFrage});
    EXPECT_EQ(boxes.requests()[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(boxes.requests()[0].defaultButton, platform::DefaultButton::First);
    EXPECT_TRUE(dlg->EntwurfNehmen() == before);
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 2);
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemText(1, 0), QStringLiteral("02"));
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemText(1, 5), QStringLiteral("12,18"));
    EXPECT_EQ((QStringList{dlg->m_editSummeSummen->text(), dlg->m_editSummeFesteGebuehren->text(),
                           dlg->m_editSummeGebuehren->text(), dlg->m_editRestbetrag->text()}),
              totals);
    EXPECT_TRUE(dlg->m_btnBuchen->isEnabled());
    Settle();
    EXPECT_TRUE(*Draft() == before); // still kept for the session after this one
}

TEST_F(EntwurfKeeperTest, NeinDeletesTheDraft) {
    Open();
    StartKeeper();
    EnterSales({kVerkaufA});
    Settle();
    ASSERT_TRUE(QFileInfo::exists(DraftPath()));
    Restart(platform::IDNO);
    EXPECT_EQ(boxes.texts(), QStringList{kFrage});
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(DraftPath()));
}

TEST_F(EntwurfKeeperTest, PayoutAloneComesBackWithoutAQuestion) {
    Open();
    StartKeeper();
    TypeInto(dlg->m_editUeberwiesen, QStringLiteral("12,5"));
    Settle();
    Restart();
    EXPECT_EQ(boxes.texts(), QStringList());
    EXPECT_EQ(dlg->m_editUeberwiesen->text(), QStringLiteral("12,5"));
    EXPECT_EQ(dlg->m_editRestbetrag->text(), QStringLiteral("12,50"));
}

// A file that is no draft of ours is reported once, renamed with its bytes
// intact, and the session goes on keeping its own draft.
TEST_F(EntwurfKeeperTest, UnreadableDraftIsSetAsideOnce) {
    Open();
    const QByteArray foreign("{\"format\": \"saldino-entwurf\", \"version\": 99}");
    ASSERT_TRUE(WriteFileBytes(DraftPath(), foreign));
    StartKeeper();
    ASSERT_EQ(boxes.texts().size(), 1);
    const QStringList aside = QDir(env.dataHome() + QStringLiteral("/saldino"))
                                  .entryList({QStringLiteral("entwurf.json.unlesbar-*")});
    ASSERT_EQ(aside.size(), 1);
    const QString asidePath = env.dataHome() + QStringLiteral("/saldino/") + aside[0];
    EXPECT_TRUE(boxes.texts()[0].contains(asidePath)) << boxes.texts()[0].toStdString();
    EXPECT_TRUE(boxes.texts()[0].startsWith(
        QStringLiteral("Die nicht gebuchten Verkäufe der letzten Sitzung")));
    QFile kept(asidePath);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), foreign);
    EXPECT_FALSE(QFileInfo::exists(DraftPath()));

    EnterSales({kVerkaufA});
    Settle();
    EXPECT_TRUE(Draft().has_value());
    Restart(platform::IDYES);
    EXPECT_EQ(boxes.texts(), QStringList{kFrage}); // the set-aside file is not reported again
}

// Once the host has the booking, no draft offers the same sales again.
TEST_F(EntwurfKeeperTest, PostingRemovesTheDraft) {
    Open();
    StartKeeper();
    TypeWorkedExample();
    Settle();
    ASSERT_TRUE(QFileInfo::exists(DraftPath()));
    // Already gone while the success box is still up.
    bool draftDuringBox = true;
    boxes.clear();
    boxes.OnNextBox([&] {
        Settle();
        draftDuringBox = QFileInfo::exists(DraftPath());
    });
    QTest::mouseClick(dlg->m_btnBuchen, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{kGebucht});
    EXPECT_FALSE(draftDuringBox);
    Settle();
    EXPECT_FALSE(QFileInfo::exists(DraftPath()));
}

} // namespace

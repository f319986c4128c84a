// "Eingabe Einzelproduktverkauf" through its real widgets: the presets from
// the settings file, the closing-fee switch, the sums recomputed while the
// user types, and every way OK refuses, with the account asked of the host
// stand-in on a private bus.
#include "controls/check_edit.h"
#include "controls/dm_edit.h"
#include "dialogs/verkauf_dlg.h"
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "resources/resource_ids.h"
#include "support/dialog_driver.h"
#include "support/private_bus.h"
#include "support/qt_printers.h"
#include "support/scripted_presenter.h"
#include "support/temp_environment.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kInvalidSums = QStringLiteral(
    "Ungültige Angaben.\n\n'Bruttopreis' und/oder 'Gebührensumme' und/oder 'Summe' ist = 0,00");
const QString kInvalidAccount = QStringLiteral("Ungültige Kontonummer.");
const QString kUnknownAccount = QStringLiteral("Konto existiert nicht.");

// The first preset carries the flag: a new sale shows its amounts but must
// not take the flag before the user picks a category.
const QByteArray kPresetSettings = "[Eingabe Einzelproduktverkauf]\n"
                                   "Erlöskonto/Debitor=8300\n"
                                   "Vorauswahl_Produktkategorie_0=Bücher|1,35|15,00|3,00|1\n"
                                   "Vorauswahl_Produktkategorie_1=-|0,50|12,00|4,50\n"
                                   "Vorauswahl_Produktkategorie_2=Nur Etikett\n"
                                   "Vorauswahl_Produktkategorie_3=Kategorie A||7,00|3,00\n"
                                   "Vorauswahl_Produktkategorie_4=Elektronik|0,00|7,00|0,00|1\n";

// What the fields of the dialog show, in a form that fails readably.
struct Fields {
    QString abschlussgebuehr; // 1020
    bool abschlussgebuehrEnabled = true;
    bool ohneAbschlussgebuehr = false; // 1021
    QString provision;                 // 1026
    QString versandkosten;             // 1022
    QString verkaufspreis;             // 1019
    QString buchungstext;              // 1025
    QString konto;                     // 1023

    bool operator==(const Fields&) const = default;
};

void PrintTo(const Fields& f, std::ostream* os) {
    *os << "1020 " << f.abschlussgebuehr.toStdString()
        << (f.abschlussgebuehrEnabled ? "" : " (disabled)") << ", 1021 " << f.ohneAbschlussgebuehr
        << ", 1026 " << f.provision.toStdString() << ", 1022 " << f.versandkosten.toStdString()
        << ", 1019 " << f.verkaufspreis.toStdString() << ", 1025 \"" << f.buchungstext.toStdString()
        << "\", 1023 " << f.konto.toStdString();
}

Fields FieldsOf(const CVerkaufDlg& dlg) {
    return {dlg.m_editAbschlussgebuehr->text(),
            dlg.m_editAbschlussgebuehr->isEnabled(),
            dlg.m_chkOhneAbschlussgebuehr->isChecked(),
            dlg.m_editProvision->text(),
            dlg.m_editVersandkosten->text(),
            dlg.m_editVerkaufspreis->text(),
            dlg.m_editBuchungstext->text(),
            dlg.m_editKonto->text()};
}

QStringList Outputs(const CVerkaufDlg& dlg) {
    return {dlg.m_editBrutto->text(), dlg.m_editGebuehren->text(), dlg.m_editSumme->text()};
}

// The three sums as the fee computation gives them for what the fields show.
QStringList OutputsFor(const Fields& f, const CLDString& vat) {
    CVerkaufData sale;
    sale.m_strAbschlussgebuehr = f.abschlussgebuehr;
    sale.m_bOhneAbschlussgebuehr = f.ohneAbschlussgebuehr ? 1 : 0;
    sale.m_strProvision = f.provision;
    sale.m_strVersandkosten = f.versandkosten;
    sale.m_strVerkaufspreis = f.verkaufspreis;
    CLDString gross, fees, net;
    ComputeSaleFees(sale, vat, gross, fees, net);
    return {gross, fees, net};
}

QStringList ComboEntries(const QComboBox* combo) {
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    return entries;
}

class VerkaufDlgTest : public ::testing::Test {
protected:
    void WriteSettings(const QByteArray& content) {
        ASSERT_TRUE(WriteFileBytes(settingsPath, content));
    }

    // The dialog on the record, shown and active as the main dialog opens it.
    CVerkaufDlg& Open() {
        dlg = std::make_unique<CVerkaufDlg>(record, ust, settingsPath, booking);
        dlg->show();
        dlg->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        return *dlg;
    }

    // The host's booking interface, as the main dialog holds it.
    ::testing::AssertionResult AttachToHost() {
        if (auto started = bus.Start(); !started)
            return started;
        if (!document.AttachRunning())
            return ::testing::AssertionFailure() << "host document not attached";
        if (!booking.AttachDispatch(document, document.GetBookingInterface()))
            return ::testing::AssertionFailure() << "booking interface not attached";
        return ::testing::AssertionSuccess();
    }

    void SelectPreset(int index) {
        dlg->m_comboKategorie->setCurrentIndex(index);
        Q_EMIT dlg->m_comboKategorie->activated(index);
    }
    void ClickOhneAbschlussgebuehr() {
        QTest::mouseClick(dlg->m_chkOhneAbschlussgebuehr, Qt::LeftButton, {},
                          QPoint(4, dlg->m_chkOhneAbschlussgebuehr->height() / 2));
    }
    QPushButton* OkButton() const {
        return dlg->findChild<QPushButton*>(QString::number(res::IDOK));
    }
    // With the mouse, so the focus goes to the button first as a user's
    // click takes it there.
    void ClickOk() { QTest::mouseClick(OkButton(), Qt::LeftButton); }

    TempEnvironment env;
    PrivateBus bus;
    HostDocument document;
    ScriptedPresenter boxes;
    QString settingsPath = env.root() + QStringLiteral("/settings.ini");
    CVerkaufData record;
    CLDString ust{QStringLiteral("15,00")};
    HostBookingInterface booking; // nothing attached unless a test attaches to the host
    std::unique_ptr<CVerkaufDlg> dlg;
};

// --- Presets --------------------------------------------------------------

TEST_F(VerkaufDlgTest, NewSaleShowsTheFirstPresetWithoutApplyingItsFlag) {
    WriteSettings(kPresetSettings);
    Open();
    EXPECT_EQ(ComboEntries(dlg->m_comboKategorie),
              (QStringList{"Bücher", " ", "Nur Etikett", "Kategorie A", "Elektronik"}));
    EXPECT_EQ(dlg->m_comboKategorie->currentIndex(), 0);
    const Fields shown{"1,35", true, false, "15,00", "3,00", "0,00", "", "8300"};
    EXPECT_EQ(FieldsOf(*dlg), shown);
    EXPECT_EQ(dlg->focusWidget(), dlg->m_comboKategorie);

    // The worked example's product sale A: the closing fee counts, the
    // commission is on the price alone.
    TypeInto(dlg->m_editVerkaufspreis, QStringLiteral("20,00"));
    EXPECT_EQ(Outputs(*dlg), (QStringList{"23,00", "5,00", "18,00"}));
}

TEST_F(VerkaufDlgTest, WithoutPresetsEverythingStartsAtZeroAndAccount8400) {
    WriteSettings("[Eingabe Einzelproduktverkauf]\n");
    Open();
    EXPECT_EQ(dlg->m_comboKategorie->count(), 0);
    const Fields shown{"0,00", true, false, "0,00", "0,00", "0,00", "", "8400"};
    EXPECT_EQ(FieldsOf(*dlg), shown);
    EXPECT_EQ(Outputs(*dlg), (QStringList{"0,00", "0,00", "0,00"}));
}

TEST_F(VerkaufDlgTest, AChangedSaleShowsItsRecordAndItsFlag) {
    WriteSettings(kPresetSettings);
    record = {"0,00", "3,00", "9,99", 1, "7,00", "8400", "Bestellung 7", 3, false, {},
              {},     0,      {},     0, {},     {}};
    Open();
    const Fields shown{"0,00", false, true, "7,00", "3,00", "9,99", "Bestellung 7", "8400"};
    EXPECT_EQ(FieldsOf(*dlg), shown);
    EXPECT_EQ(Outputs(*dlg), (QStringList{"12,99", "1,05", "11,94"}));
}

struct PresetCase {
    int index;
    Fields expected; // price, booking text and account as typed before
};

void PrintTo(const PresetCase& c, std::ostream* os) {
    *os << "preset " << c.index;
}

class VerkaufDlgPreset : public VerkaufDlgTest, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(VerkaufDlgPreset, SelectingAPresetFillsTheFeeTermsOnly) {
    WriteSettings(kPresetSettings);
    Open();
    TypeInto(dlg->m_editVerkaufspreis, QStringLiteral("20,00"));
    TypeInto(dlg->m_editBuchungstext, QStringLiteral("Bestellung 1"));
    TypeInto(dlg->m_editKonto, QStringLiteral("8400"));

    SelectPreset(GetParam().index);
    EXPECT_EQ(FieldsOf(*dlg), GetParam().expected);
    EXPECT_EQ(Outputs(*dlg), OutputsFor(GetParam().expected, ust));
    EXPECT_EQ(record.m_bOhneAbschlussgebuehr, GetParam().expected.ohneAbschlussgebuehr ? 1 : 0);

    SelectPreset(GetParam().index); // the same once more: the list stays as it is
    EXPECT_EQ(dlg->m_comboKategorie->count(), 5);
    EXPECT_EQ(FieldsOf(*dlg), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Presets, VerkaufDlgPreset,
    ::testing::Values(
        // The first preset's flag applies once the user picks it.
        PresetCase{0, {"0,00", false, true, "15,00", "3,00", "20,00", "Bestellung 1", "8400"}},
        PresetCase{1, {"0,50", true, false, "12,00", "4,50", "20,00", "Bestellung 1", "8400"}},
        // Only a label: the amounts are 0,00 and the closing fee field stays usable.
        PresetCase{2, {"0,00", true, false, "0,00", "0,00", "20,00", "Bestellung 1", "8400"}},
        // "Kategorie A||7,00|3,00": the empty field is skipped, the rest moves up.
        PresetCase{3, {"7,00", true, false, "3,00", "0,00", "20,00", "Bestellung 1", "8400"}},
        PresetCase{4, {"0,00", false, true, "7,00", "0,00", "20,00", "Bestellung 1", "8400"}}));

TEST_F(VerkaufDlgTest, AFlaggedPresetParksTheClosingFeeForUnchecking) {
    WriteSettings(kPresetSettings);
    Open();
    TypeInto(dlg->m_editAbschlussgebuehr, QStringLiteral("2,10"));
    SelectPreset(4);
    EXPECT_EQ(dlg->m_editAbschlussgebuehr->text(), QStringLiteral("0,00"));
    ClickOhneAbschlussgebuehr();
    EXPECT_FALSE(dlg->m_chkOhneAbschlussgebuehr->isChecked());
    EXPECT_TRUE(dlg->m_editAbschlussgebuehr->isEnabled());
    EXPECT_EQ(dlg->m_editAbschlussgebuehr->text(), QStringLiteral("2,10"));
}

// --- Closing-fee switch -----------------------------------------------------

TEST_F(VerkaufDlgTest, CheckingTheSwitchZeroesTheClosingFeeAndUncheckingRestoresIt) {
    WriteSettings(kPresetSettings);
    Open();
    TypeInto(dlg->m_editVerkaufspreis, QStringLiteral("20,00"));
    TypeInto(dlg->m_editAbschlussgebuehr, QStringLiteral("1,35"));

    ClickOhneAbschlussgebuehr();
    EXPECT_TRUE(dlg->m_chkOhneAbschlussgebuehr->isChecked());
    EXPECT_FALSE(dlg->m_editAbschlussgebuehr->isEnabled());
    EXPECT_EQ(dlg->m_editAbschlussgebuehr->text(), QStringLiteral("0,00"));
    // Commission on price and shipping now, no closing fee.
    EXPECT_EQ(Outputs(*dlg), (QStringList{"23,00", "3,97", "19,03"}));
    EXPECT_EQ(record.m_bOhneAbschlussgebuehr, 1);
    EXPECT_EQ(record.m_strAbschlussgebuehr, QStringLiteral("0,00"));

    ClickOhneAbschlussgebuehr();
    EXPECT_FALSE(dlg->m_chkOhneAbschlussgebuehr->isChecked());
    EXPECT_TRUE(dlg->m_editAbschlussgebuehr->isEnabled());
    EXPECT_EQ(dlg->m_editAbschlussgebuehr->text(), QStringLiteral("1,35"));
    EXPECT_EQ(Outputs(*dlg), (QStringList{"23,00", "5,00", "18,00"}));
    EXPECT_EQ(record.m_bOhneAbschlussgebuehr, 0);
}

TEST_F(VerkaufDlgTest, EveryAmountKeystrokeRecomputesButTextAndAccountDoNot) {
    WriteSettings("[Eingabe Einzelproduktverkauf]\n");
    Open();
    TypeInto(dlg->m_editProvision, QStringLiteral("15,00"));
    TypeInto(dlg->m_editAbschlussgebuehr, QStringLiteral("1,01"));
    TypeInto(dlg->m_editVersandkosten, QStringLiteral("3,00"));
    TypeInto(dlg->m_editVerkaufspreis, QStringLiteral("12,4"));
    EXPECT_EQ(Outputs(*dlg), (QStringList{"15,40", "3,30", "12,10"}));
    QTest::keyClick(dlg->m_editVerkaufspreis, Qt::Key_9);
    EXPECT_EQ(Outputs(*dlg), (QStringList{"15,49", "3,31", "12,18"}));
    EXPECT_EQ(record.m_strVerkaufspreis, QStringLiteral("12,49"));

    TypeInto(dlg->m_editBuchungstext, QStringLiteral("Bestellung 2"));
    TypeInto(dlg->m_editKonto, QStringLiteral("8300"));
    EXPECT_EQ(record.m_strBuchungstext, QString()); // taken only by OK
    EXPECT_EQ(record.m_strKonto, QString());
}

// --- OK and its refusals ----------------------------------------------------

struct OkCase {
    const char* name;
    const char* preis;
    const char* versand;
    const char* konto;   // pasted into 1023, as letters cannot be typed there
    const char* message; // nullptr: the dialog closes with OK
};

void PrintTo(const OkCase& c, std::ostream* os) {
    *os << c.name;
}

class VerkaufDlgOk : public VerkaufDlgTest, public ::testing::WithParamInterface<OkCase> {};

TEST_P(VerkaufDlgOk, ChecksSumsThenRangeThenTheHost) {
    const OkCase& c = GetParam();
    WriteSettings(kPresetSettings);
    ASSERT_TRUE(AttachToHost());
    record.m_nVerkaufNr = 7;
    Open();
    TypeInto(dlg->m_editVerkaufspreis, QString::fromUtf8(c.preis));
    TypeInto(dlg->m_editVersandkosten, QString::fromUtf8(c.versand));
    TypeInto(dlg->m_editBuchungstext, QStringLiteral("Bestellung 1"));
    TypeInto(dlg->m_editKonto, QString());
    QApplication::clipboard()->setText(QString::fromUtf8(c.konto));
    QTest::keyClick(dlg->m_editKonto, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(dlg->m_editKonto->text(), QString::fromUtf8(c.konto));
    ClickOk();

    // The record holds the inputs whether or not the dialog closes.
    EXPECT_EQ(record.m_strVerkaufspreis, QString::fromUtf8(c.preis));
    EXPECT_EQ(record.m_strVersandkosten, QString::fromUtf8(c.versand));
    EXPECT_EQ(record.m_strAbschlussgebuehr, QStringLiteral("1,35"));
    EXPECT_EQ(record.m_bOhneAbschlussgebuehr, 0);
    EXPECT_EQ(record.m_strProvision, QStringLiteral("15,00"));
    EXPECT_EQ(record.m_strKonto, QString::fromUtf8(c.konto));
    EXPECT_EQ(record.m_strBuchungstext, QStringLiteral("Bestellung 1"));
    EXPECT_EQ(record.m_nVerkaufNr, 7);

    if (!c.message) {
        EXPECT_EQ(boxes.texts(), QStringList());
        EXPECT_EQ(boxes.beeps(), 0);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        return;
    }
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(boxes.beeps(), 1);
    EXPECT_TRUE(dlg->isVisible());
    if (QString::fromUtf8(c.message) == kInvalidSums) {
        EXPECT_EQ(QApplication::focusWidget(), OkButton()); // no field takes the focus
    } else {
        EXPECT_EQ(QApplication::focusWidget(), dlg->m_editKonto);
        EXPECT_EQ(dlg->m_editKonto->selectedText(), dlg->m_editKonto->text());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, VerkaufDlgOk,
    ::testing::Values(
        OkCase{"KnownAccount", "20,00", "3,00", "8300", nullptr},
        // Gross 0,00 although fees and net are not.
        OkCase{"SumsZero", "0,00", "0,00", "8300",
               "Ungültige Angaben.\n\n'Bruttopreis' und/oder 'Gebührensumme' und/oder 'Summe' ist "
               "= 0,00"},
        OkCase{"AccountZero", "20,00", "3,00", "0", "Ungültige Kontonummer."},
        OkCase{"AccountEmpty", "20,00", "3,00", "", "Ungültige Kontonummer."},
        OkCase{"AccountTooLarge", "20,00", "3,00", "100000", "Ungültige Kontonummer."},
        OkCase{"AccountLetters", "20,00", "3,00", "abc", "Ungültige Kontonummer."},
        OkCase{"AccountUnknownToTheHost", "20,00", "3,00", "4711", "Konto existiert nicht."},
        OkCase{"LargestAccountIsAsked", "20,00", "3,00", "99999", "Konto existiert nicht."}),
    [](const auto& info) { return std::string(info.param.name); });

// With the host gone every question to it fails loudly, so a refusal that
// shows only its own message has not asked.
TEST_F(VerkaufDlgTest, AccountsOutOfRangeAreRefusedWithoutAskingTheHost) {
    WriteSettings(kPresetSettings);
    ASSERT_TRUE(AttachToHost());
    Open();
    TypeInto(dlg->m_editVerkaufspreis, QStringLiteral("20,00"));
    ASSERT_TRUE(bus.KillHost());

    for (const char* konto : {"0", "100000", "abc"}) {
        boxes.clear();
        dlg->m_editKonto->setText(QString::fromUtf8(konto));
        ClickOk();
        EXPECT_EQ(boxes.texts(), QStringList{kInvalidAccount}) << konto;
        EXPECT_EQ(boxes.beeps(), 1) << konto;
    }

    boxes.clear();
    TypeInto(dlg->m_editKonto, QStringLiteral("99999"));
    ClickOk();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_NE(boxes.texts().first(), kInvalidAccount);
    EXPECT_NE(boxes.texts().first(), kUnknownAccount);
    EXPECT_TRUE(dlg->isVisible()); // the failed call ends OnOK, the dialog stays
}

TEST_F(VerkaufDlgTest, WithoutAHostNoAccountExists) {
    WriteSettings(kPresetSettings);
    Open();
    TypeInto(dlg->m_editVerkaufspreis, QStringLiteral("20,00"));
    ClickOk();
    EXPECT_EQ(boxes.texts(), QStringList{kUnknownAccount});
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(VerkaufDlgTest, EscapeCancels) {
    WriteSettings(kPresetSettings);
    Open();
    QTest::keyClick(dlg->m_editVerkaufspreis, Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

} // namespace

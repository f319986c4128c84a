#include "dialogs/verkauf_dlg.h"

#include "controls/check_edit.h"
#include "controls/dm_edit.h"
#include "platform/beep.h"
#include "platform/error_boundary.h"
#include "platform/message_box.h"
#include "platform/widgets/dialog_template_builder.h"
#include "platform/widgets/focus_return.h"
#include "posting/account_number.h"
#include "posting/host_booking_interface.h"
#include "resources/dialog_templates.h"
#include "resources/resource_ids.h"
#include "settings/presets.h"
#include "settings/settings_read_warning.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

using namespace res;

CVerkaufDlg::CVerkaufDlg(CVerkaufData& verkauf, const CLDString& ustLuxemburg,
                         const QString& settingsPath, const HostBookingInterface& booking,
                         QWidget* parent)
    : QDialog(parent), m_verkauf(verkauf), m_ldUStLuxemburg(ustLuxemburg),
      m_strSettingsPath(settingsPath), m_dispBooking(booking) {
    platform::IniLoadStatus status = platform::IniLoadStatus::Loaded;
    m_arrPresets = ReadPresets(m_strSettingsPath, &status);
    CSettingsReadWarning::For(this).Report(m_strSettingsPath, status);
    BuildControls();
    // No window manager hands the keyboard back when a box above closes.
    platform::FocusReturn::Install(*this);
    ConnectHandlers();
    OnInitDialog();
}

int CVerkaufDlg::DoModal() {
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CVerkaufDlg::BuildControls() {
    platform::DialogTemplateBuilder builder(VerkaufTemplate());
    for (int id : {IDC_VK_ABSCHLUSSGEBUEHR, IDC_VK_PROVISION, IDC_VK_VERSANDKOSTEN,
                   IDC_VK_VERKAUFSPREIS, IDC_VK_BRUTTO, IDC_VK_GEBUEHREN, IDC_VK_SUMME})
        builder.Use<CDMEdit>(id);
    builder.Use<CCheckEdit>(IDC_VK_KONTO);
    builder.Build(this);

    m_comboKategorie = builder.Control<QComboBox>(IDC_VK_KATEGORIE);
    m_editAbschlussgebuehr = builder.Control<CDMEdit>(IDC_VK_ABSCHLUSSGEBUEHR);
    m_chkOhneAbschlussgebuehr = builder.Control<QCheckBox>(IDC_VK_OHNE_ABSCHLUSSGEBUEHR);
    m_editProvision = builder.Control<CDMEdit>(IDC_VK_PROVISION);
    m_editVersandkosten = builder.Control<CDMEdit>(IDC_VK_VERSANDKOSTEN);
    m_editVerkaufspreis = builder.Control<CDMEdit>(IDC_VK_VERKAUFSPREIS);
    m_editBuchungstext = builder.Control<QLineEdit>(IDC_VK_BUCHUNGSTEXT);
    m_editKonto = builder.Control<CCheckEdit>(IDC_VK_KONTO);
    m_editBrutto = builder.Control<CDMEdit>(IDC_VK_BRUTTO);
    m_editGebuehren = builder.Control<CDMEdit>(IDC_VK_GEBUEHREN);
    m_editSumme = builder.Control<CDMEdit>(IDC_VK_SUMME);
    m_editKonto->m_strAllowedChars = QStringLiteral("0123456789");

    connect(builder.Control<QPushButton>(IDOK), &QPushButton::clicked, this, &CVerkaufDlg::accept);
    connect(builder.Control<QPushButton>(IDCANCEL), &QPushButton::clicked, this,
            &CVerkaufDlg::reject);
}

void CVerkaufDlg::ConnectHandlers() {
    // activated, not currentIndexChanged: only the user's choice applies a
    // preset, the initial selection of the first entry does not.
    connect(m_comboKategorie, &QComboBox::activated, this, &CVerkaufDlg::OnCbnSelchangeKategorie);
    for (CDMEdit* edit :
         {m_editAbschlussgebuehr, m_editVersandkosten, m_editVerkaufspreis, m_editProvision})
        connect(edit, &QLineEdit::textChanged, this, &CVerkaufDlg::OnEnChangeBetrag);
    connect(m_chkOhneAbschlussgebuehr, &QCheckBox::clicked, this,
            &CVerkaufDlg::OnBnClickedOhneAbschlussgebuehr);
}

void CVerkaufDlg::OnInitDialog() {
    for (const QString& preset : m_arrPresets)
        m_comboKategorie->addItem(ParsePreset(preset).m_strLabel);
    if (!m_arrPresets.isEmpty()) {
        // The first preset proposes the fees of a new sale; its flag waits
        // until the user picks a category.
        const CPreset first = ParsePreset(m_arrPresets.first());
        m_ldAbschlussgebuehrGemerkt = first.m_ldAbschlussgebuehr;
        m_ldDefaultProvision = first.m_ldProvision;
        m_ldDefaultVersandkosten = first.m_ldVersandkosten;
    }
    m_comboKategorie->setCurrentIndex(m_arrPresets.isEmpty() ? -1 : 0);

    m_bRecalcOff = true;
    FillFieldsFromRecord();
    if (!m_verkauf.HatBerechneteGebuehren())
        ShowAmazonsFigures();
    m_bRecalcOff = false;
    Recalc();
    m_comboKategorie->setFocus(Qt::OtherFocusReason);
}

void CVerkaufDlg::FillFieldsFromRecord() {
    auto orDefault = [](const QString& value, const QString& fallback) {
        return value.isEmpty() ? fallback : value;
    };
    m_editAbschlussgebuehr->setText(
        orDefault(m_verkauf.m_strAbschlussgebuehr, m_ldAbschlussgebuehrGemerkt));
    m_chkOhneAbschlussgebuehr->setChecked(m_verkauf.m_bOhneAbschlussgebuehr != 0);
    if (m_verkauf.m_bOhneAbschlussgebuehr)
        m_editAbschlussgebuehr->setEnabled(false);
    m_editVersandkosten->setText(orDefault(m_verkauf.m_strVersandkosten, m_ldDefaultVersandkosten));
    m_editProvision->setText(orDefault(m_verkauf.m_strProvision, m_ldDefaultProvision));
    m_editVerkaufspreis->setText(orDefault(m_verkauf.m_strVerkaufspreis, m_ldDefaultPreis));
    platform::IniLoadStatus status = platform::IniLoadStatus::Loaded;
    m_strDefaultKonto = ReadDefaultAccount(m_strSettingsPath, &status);
    CSettingsReadWarning::For(this).Report(m_strSettingsPath, status);
    m_editKonto->setText(orDefault(m_verkauf.m_strKonto, m_strDefaultKonto));
    m_editBuchungstext->setText(m_verkauf.m_strBuchungstext);
}

// A sale from Amazon's settlement report: its amounts and fees are Amazon's
// own figures, shown read-only; only the booking text and the account are
// the user's to change. The fee terms that the report has no figures for
// stay empty, and the fees show as "Abzüglich Summe der Gebühren".
void CVerkaufDlg::ShowAmazonsFigures() {
    setWindowTitle(windowTitle() + QStringLiteral(" (aus der Amazon-Abrechnung)"));
    m_comboKategorie->setEnabled(false);
    m_chkOhneAbschlussgebuehr->setEnabled(false);
    m_editAbschlussgebuehr->setText(m_verkauf.m_strAbschlussgebuehr);
    m_editProvision->setText(m_verkauf.m_strProvision);
    m_editVersandkosten->setText(m_verkauf.m_strVersandkosten);
    m_editVerkaufspreis->setText(m_verkauf.m_strVerkaufspreis);
    const QString hint = QStringLiteral("Betrag aus der Amazon-Abrechnung, nicht änderbar");
    for (CDMEdit* edit :
         {m_editAbschlussgebuehr, m_editProvision, m_editVersandkosten, m_editVerkaufspreis}) {
        edit->setReadOnly(true);
        edit->setToolTip(hint);
    }
    m_editBuchungstext->setFocus(Qt::OtherFocusReason);
}

void CVerkaufDlg::OnCbnSelchangeKategorie(int index) {
    if (index < 0 || index >= m_arrPresets.size())
        return;
    const CPreset preset = ParsePreset(m_arrPresets[index]);
    m_editProvision->setText(preset.m_ldProvision);
    m_editVersandkosten->setText(preset.m_ldVersandkosten);
    m_chkOhneAbschlussgebuehr->setChecked(preset.m_nOhneAbschlussgebuehr != 0);
    if (preset.m_nOhneAbschlussgebuehr == 0) {
        SetClosingFeeState(0, preset.m_ldAbschlussgebuehr);
    } else {
        m_ldAbschlussgebuehrGemerkt = m_editAbschlussgebuehr->text();
        m_editAbschlussgebuehr->setEnabled(false);
        m_editAbschlussgebuehr->setText(QStringLiteral("0,00"));
    }
    Recalc();
}

void CVerkaufDlg::OnEnChangeBetrag() {
    Recalc();
}

void CVerkaufDlg::OnBnClickedOhneAbschlussgebuehr() {
    SetClosingFeeState(m_chkOhneAbschlussgebuehr->isChecked() ? 1 : 0, QString());
    Recalc();
}

// Checking the box parks the closing fee and shows 0,00; unchecking brings
// the parked text back unless a preset brings a fee of its own.
void CVerkaufDlg::SetClosingFeeState(int flag, const QString& text) {
    if (flag != 0) {
        m_editAbschlussgebuehr->setEnabled(false);
        m_ldAbschlussgebuehrGemerkt = m_editAbschlussgebuehr->text();
        m_editAbschlussgebuehr->setText(QStringLiteral("0,00"));
    } else if (!text.isEmpty()) {
        m_editAbschlussgebuehr->setEnabled(true);
        m_ldAbschlussgebuehrGemerkt = m_editAbschlussgebuehr->text();
        m_editAbschlussgebuehr->setText(text);
    } else {
        m_editAbschlussgebuehr->setEnabled(true);
        m_editAbschlussgebuehr->setText(m_ldAbschlussgebuehrGemerkt);
    }
}

void CVerkaufDlg::Recalc() {
    if (m_bRecalcOff)
        return;
    if (!m_verkauf.HatBerechneteGebuehren()) {
        ShowSums();
        return;
    }
    m_verkauf.m_strAbschlussgebuehr = m_editAbschlussgebuehr->text();
    m_verkauf.m_strVersandkosten = m_editVersandkosten->text();
    m_verkauf.m_strProvision = m_editProvision->text();
    m_verkauf.m_strVerkaufspreis = m_editVerkaufspreis->text();
    m_verkauf.m_bOhneAbschlussgebuehr = m_chkOhneAbschlussgebuehr->isChecked() ? 1 : 0;
    ShowSums();
}

void CVerkaufDlg::ShowSums() {
    CLDString gross, fees, net;
    ComputeSaleFees(m_verkauf, m_ldUStLuxemburg, gross, fees, net);
    m_editBrutto->setText(gross);
    m_editGebuehren->setText(fees);
    m_editSumme->setText(net);
}

void CVerkaufDlg::accept() {
    // AccountExists asks the host; a failed call ends OnOK with a message and
    // the dialog stays open.
    platform::RunGuarded([this] { OnOK(); });
}

void CVerkaufDlg::StoreInputsIntoRecord() {
    m_verkauf.m_strKonto = m_editKonto->text();
    m_verkauf.m_strBuchungstext = m_editBuchungstext->text();
    if (!m_verkauf.HatBerechneteGebuehren())
        return; // Amazon's figures stay as the report gave them
    m_verkauf.m_strAbschlussgebuehr = m_editAbschlussgebuehr->text();
    m_verkauf.m_bOhneAbschlussgebuehr = m_chkOhneAbschlussgebuehr->isChecked() ? 1 : 0;
    m_verkauf.m_strVersandkosten = m_editVersandkosten->text();
    m_verkauf.m_strProvision = m_editProvision->text();
    m_verkauf.m_strVerkaufspreis = m_editVerkaufspreis->text();
}

void CVerkaufDlg::OnOK() {
    StoreInputsIntoRecord();
    // Amazon's figures are what they are: a charge of its own has no price.
    const bool anySumZero = CLDString(m_editBrutto->text()).IsZero() ||
                            CLDString(m_editGebuehren->text()).IsZero() ||
                            CLDString(m_editSumme->text()).IsZero();
    // In an imported settlement a sale without fees is a correction of
    // Amazon's figures: it carries no fees of its own, not even the fixed fee.
    if (m_bKorrekturErlaubt && m_verkauf.HatBerechneteGebuehren() &&
        CLDString(m_editGebuehren->text()).IsZero() && !CLDString(m_editBrutto->text()).IsZero()) {
        m_verkauf.m_bGebuehrenAusAbrechnung = true;
        m_verkauf.m_strGebuehrenAbrechnung = QStringLiteral("0,00");
    } else if (m_verkauf.HatBerechneteGebuehren() && anySumZero) {
        platform::MessageBeep();
        platform::MessageBox(QStringLiteral("Ungültige Angaben.\n\n'Bruttopreis' und/oder "
                                            "'Gebührensumme' und/oder 'Summe' ist = 0,00"));
        return;
    }
    const qint32 konto = AccountNumber(m_editKonto->text());
    if (konto < 1 || konto > 99999) {
        RefuseAccount(QStringLiteral("Ungültige Kontonummer."));
        return;
    }
    if (m_dispBooking.AccountExists(konto) == 0) {
        RefuseAccount(QStringLiteral("Konto existiert nicht."));
        return;
    }
    QDialog::accept();
}

void CVerkaufDlg::RefuseAccount(const QString& message) {
    platform::MessageBeep();
    platform::MessageBox(message);
    m_editKonto->setFocus(Qt::OtherFocusReason);
    m_editKonto->selectAll();
}

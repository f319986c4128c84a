#include "dialogs/amazon_dlg.h"

#include "controls/check_edit.h"
#include "controls/dm_edit.h"
#include "controls/report_ctrl.h"
#include "dialogs/about_dlg.h"
#include "dialogs/abrechnungen_dlg.h"
#include "dialogs/abrechnungs_import.h"
#include "dialogs/datei_annahme.h"
#include "dialogs/fenster_menue.h"
#include "dialogs/kurse_dlg.h"
#include "dialogs/uebersicht_dlg.h"
#include "dialogs/verkauf_dlg.h"
#include "dialogs/verkaufsliste_spalten.h"
#include "jahreslauf/abrechnungs_stapel.h"
#include "platform/automation_error.h"
#include "platform/beep.h"
#include "platform/error_boundary.h"
#include "platform/host_bus.h"
#include "platform/message_box.h"
#include "platform/program_path.h"
#include "platform/widgets/date_picker.h"
#include "platform/widgets/dialog_template_builder.h"
#include "platform/widgets/focus_return.h"
#include "posting/account_number.h"
#include "posting/booking_text.h"
#include "posting/host_attachment.h"
#include "posting/splittbuchung.h"
#include "resources/dialog_templates.h"
#include "resources/icons.h"
#include "resources/resource_ids.h"
#include "resources/string_table.h"
#include "sales/reconciliation.h"
#include "sales/sale_numbering.h"
#include "settings/amazon_einstellungen.h"
#include "settings/presets.h"
#include "settings/settings_actions.h"
#include "settings/settings_location.h"
#include "settings/settings_read_warning.h"
#include "settlement/fremdwaehrungs_plan.h"
#include "settlement/import_hinweise.h"
#include "settlement/import_konten_vorgabe.h"
#include "settlement/monatsteilung.h"
#include "settlement/zeilen_regeln_leser.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

using namespace res;

CAmazonDlg::CAmazonDlg(QWidget* parent) : QDialog(parent) {
    BuildControls();
    // No window manager hands the keyboard back when a box above closes.
    platform::FocusReturn::Install(*this);
    m_hIcon = LoadIcon(IDR_MAINFRAME);
    m_editGegenkonto->m_strAllowedChars = QStringLiteral("0123456789");
    m_editGeldkonto->m_strAllowedChars = QStringLiteral("0123456789");
    m_strSettingsPath = PrepareSettingsFile(ProgramPath());
    ConnectHandlers();
    AcceptFileDrops();
}

// The booking interface is released before the document, as the host handed
// it out from there.
CAmazonDlg::~CAmazonDlg() {
    // The list outlives the records its texts come from: it goes with the
    // widgets, after the members.
    if (m_listVerkaeufe)
        m_listVerkaeufe->SetTextCallback({});
    m_dispBooking.ReleaseDispatch();
    m_dispDocument.ReleaseDispatch();
}

void CAmazonDlg::BuildControls() {
    platform::DialogTemplateBuilder builder(SaldinoDialogTemplate());
    for (int id : {IDC_UST_LUXEMBURG, IDC_FESTE_GEBUEHR, IDC_UEBERWIESEN, IDC_SUMME_SUMMEN,
                   IDC_RESTBETRAG, IDC_SUMME_GEBUEHREN, IDC_GUTGESCHRIEBEN})
        builder.Use<CDMEdit>(id);
    builder.Use<CCheckEdit>(IDC_GEGENKONTO);
    builder.Use<CCheckEdit>(IDC_GELDKONTO);
    builder.Use<CReportCtrl>(IDC_LISTE);
    builder.Build(this);

    m_chkUStId = builder.Control<QCheckBox>(IDC_USTID);
    m_editUStLuxemburg = builder.Control<CDMEdit>(IDC_UST_LUXEMBURG);
    m_editGegenkonto = builder.Control<CCheckEdit>(IDC_GEGENKONTO);
    m_chkPowerseller = builder.Control<QCheckBox>(IDC_POWERSELLER);
    m_editFesteGebuehr = builder.Control<CDMEdit>(IDC_FESTE_GEBUEHR);
    m_editUeberwiesen = builder.Control<CDMEdit>(IDC_UEBERWIESEN);
    m_dateBuchungsdatum = builder.Control<platform::DatePicker>(IDC_BUCHUNGSDATUM);
    m_comboBelegkreis = builder.Control<QComboBox>(IDC_BELEGKREIS);
    m_editBuchungstext = builder.Control<QLineEdit>(IDC_HAUPTBUCHUNGSTEXT);
    m_editGeldkonto = builder.Control<CCheckEdit>(IDC_GELDKONTO);
    m_listVerkaeufe = builder.Control<CReportCtrl>(IDC_LISTE);
    m_btnAendern = builder.Control<QPushButton>(IDC_VERKAUF_AENDERN);
    m_btnLoeschen = builder.Control<QPushButton>(IDC_VERKAUF_LOESCHEN);
    m_btnBuchen = builder.Control<QPushButton>(IDC_BUCHEN);
    m_btnUebersicht = builder.Control<QPushButton>(IDC_UEBERSICHT);
    m_editGutgeschrieben = builder.Control<CDMEdit>(IDC_GUTGESCHRIEBEN);
    m_btnKurse = builder.Control<QPushButton>(IDC_KURSE);
    m_editSummeFesteGebuehren = builder.Control<QLineEdit>(IDC_SUMME_FESTE_GEBUEHREN);
    m_editSummeSummen = builder.Control<CDMEdit>(IDC_SUMME_SUMMEN);
    m_editRestbetrag = builder.Control<CDMEdit>(IDC_RESTBETRAG);
    m_editSummeGebuehren = builder.Control<CDMEdit>(IDC_SUMME_GEBUEHREN);
    m_dateBuchungsdatum->setDate(QDate::currentDate());
    // The dialog has no default button: Enter presses only the button that
    // has the focus (keyPressEvent), so none may look like the default one.
    for (QPushButton* button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        button->setAutoDefault(false);
}

void CAmazonDlg::ConnectHandlers() {
    auto button = [this](int id) { return platform::FindControl<QPushButton>(this, id); };
    connect(m_chkUStId, &QCheckBox::clicked, this, &CAmazonDlg::OnUStId);
    connect(m_chkPowerseller, &QCheckBox::clicked, this, &CAmazonDlg::OnPowerseller);
    connect(m_editUStLuxemburg, &QLineEdit::textChanged, this, &CAmazonDlg::OnChangeUStLuxemburg);
    connect(m_editFesteGebuehr, &QLineEdit::textChanged, this, &CAmazonDlg::OnChangeFesteGebuehr);
    connect(m_editUeberwiesen, &QLineEdit::textChanged, this, &CAmazonDlg::OnChangeUeberwiesen);
    connect(m_editRestbetrag, &QLineEdit::textChanged, this, &CAmazonDlg::OnChangeRestbetrag);
    connect(m_listVerkaeufe, &CReportCtrl::itemChanged, this, &CAmazonDlg::OnListItemChanged);
    connect(m_editGegenkonto, &QLineEdit::textChanged, this, &CAmazonDlg::OnChangeBuchungsangaben);
    connect(m_editGeldkonto, &QLineEdit::textChanged, this, &CAmazonDlg::OnChangeBuchungsangaben);
    connect(m_editBuchungstext, &QLineEdit::textChanged, this,
            &CAmazonDlg::OnChangeBuchungsangaben);
    connect(m_dateBuchungsdatum, &QDateEdit::dateChanged, this,
            &CAmazonDlg::OnChangeBuchungsangaben);
    connect(m_comboBelegkreis, &QComboBox::currentIndexChanged, this,
            &CAmazonDlg::OnChangeBuchungsangaben);
    // Every handler that may call the host runs inside the automation error
    // boundary: a failed call ends the handler with a message.
    connect(button(IDC_NEUER_VERKAUF), &QPushButton::clicked, this,
            platform::Guarded(this, &CAmazonDlg::OnNeuerVerkauf));
    connect(m_btnAendern, &QPushButton::clicked, this,
            platform::Guarded(this, &CAmazonDlg::OnVerkaufAendern));
    connect(m_btnLoeschen, &QPushButton::clicked, this, &CAmazonDlg::OnVerkaufLoeschen);
    connect(m_btnBuchen, &QPushButton::clicked, this,
            platform::Guarded(this, &CAmazonDlg::OnSplittbuchung));
    connect(button(IDC_EINSTELLUNGEN), &QPushButton::clicked, this, &CAmazonDlg::OnEinstellungen);
    connect(button(IDC_EINSTELLUNGEN_ZURUECKSETZEN), &QPushButton::clicked, this,
            &CAmazonDlg::OnEinstellungenZuruecksetzen);
    connect(button(IDC_TIPP), &QPushButton::clicked, this, &CAmazonDlg::OnTipp);
    connect(button(IDC_ABRECHNUNG_EINLESEN), &QPushButton::clicked, this,
            &CAmazonDlg::OnAbrechnungEinlesen);
    connect(button(IDC_INFO), &QPushButton::clicked, this, &CAmazonDlg::OnAbout);
    connect(m_btnUebersicht, &QPushButton::clicked, this, &CAmazonDlg::OnUebersicht);
    connect(m_btnKurse, &QPushButton::clicked, this, &CAmazonDlg::OnKurse);
    connect(m_editGutgeschrieben, &QLineEdit::textChanged, this,
            &CAmazonDlg::OnChangeBuchungsangaben);
    new CFensterMenue(*this, [this] { OnAbout(); });
}

int CAmazonDlg::DoModal() {
    if (!m_bInitialised && OnInitDialog() == InitResult::HostNotRunning)
        return -1;
    // Modal before the first show: exec() only makes a dialog modal when its
    // own show() brings it up, and here the window is already visible.
    setWindowModality(Qt::ApplicationModal);
    show();
    activateWindow(); // without a window manager nobody else gives the first window the focus
    // The file named on the command line, once the dialog is up and the host attached.
    if (!m_strStartAbrechnung.isEmpty())
        QTimer::singleShot(0, this, [this] {
            AbrechnungEinlesen(std::exchange(m_strStartAbrechnung, QStringList()));
        });
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

CAmazonDlg::InitResult CAmazonDlg::OnInitDialog() {
    m_bInitialised = true;
    setWindowIcon(m_hIcon);
    VerkaufslisteEinrichten();
    ApplySettings();

    SetFieldText(m_editUeberwiesen, m_ldUeberwiesen);
    SetFieldText(m_editSummeSummen, m_ldSummeSummen);
    SetFieldText(m_editSummeFesteGebuehren, m_ldSummeFesteGebuehren);
    SetFieldText(m_editRestbetrag, m_ldRestbetrag);
    SetFieldText(m_editSummeGebuehren, m_ldSummeGebuehren);
    UpdateButtons();

    const InitResult attached = AttachToHost();
    if (attached == InitResult::Ready || attached == InitResult::WithoutAutomation)
        BelegkreiseFuellen();
    m_chkUStId->setFocus(Qt::OtherFocusReason);
    return attached;
}

void CAmazonDlg::VerkaufslisteEinrichten() {
    VerkaufslistenSpaltenAnlegen(*m_listVerkaeufe);
    m_listVerkaeufe->ShowGridLines();
    m_listVerkaeufe->SetAlternateRowColors(palette().color(QPalette::Base), QColor(245, 245, 245));
    m_listVerkaeufe->DisableSorting();
    // Row i shows element i of m_arrVerkaeufe; the list keeps no texts of its own.
    m_listVerkaeufe->SetTextCallback(
        [this](int row, int column) { return VerkaufZellenText(row, column); });
}

// The toggles run first, as clicks would, so a checked box leaves 0,00 in
// its field; the counter account follows the percentage, not the box.
// A file that is there but cannot be read is reported once (it counts as the
// first warning of the run for the single-sale dialog too); the dialog then
// works with the defaults.
void CAmazonDlg::ApplySettings() {
    platform::IniLoadStatus status = platform::IniLoadStatus::Loaded;
    const CAmazonEinstellungen settings = ReadAmazonEinstellungen(m_strSettingsPath, &status);
    CSettingsReadWarning::For(this).Report(m_strSettingsPath, status);
    // A bad rules file is named with its line; the import then works with the next rules.
    CZeilenRegelnLeser::Geladen regeln =
        CZeilenRegelnLeser::LadenNebenEinstellungen(m_strSettingsPath);
    m_zeilenRegeln = std::move(regeln.m_regeln);
    if (!regeln.m_strMeldung.isEmpty())
        platform::MessageBox(regeln.m_strMeldung);
    m_ldUStLuxemburg = settings.m_ldUStLuxemburg;
    m_ldFesteGebuehr = settings.m_ldFesteGebuehr;
    m_strGegenkontoUStId = settings.m_strGegenkontoUStId;
    m_strGegenkonto = settings.m_strGegenkonto;
    m_strGeldkonto = settings.m_strGeldkonto;
    m_einstellungen = settings;

    m_chkUStId->setChecked(settings.m_nUStId != 0);
    if (settings.m_nUStId != 0)
        OnUStId();
    m_chkPowerseller->setChecked(settings.m_nPowerseller != 0);
    if (settings.m_nPowerseller != 0)
        OnPowerseller();

    SetFieldText(m_editFesteGebuehr, m_ldFesteGebuehr);
    SetFieldText(m_editUStLuxemburg, m_ldUStLuxemburg);
    m_editGeldkonto->setText(m_strGeldkonto);
    m_editGegenkonto->setText(m_ldUStLuxemburg.IsZero() ? m_strGegenkontoUStId : m_strGegenkonto);
}

CAmazonDlg::InitResult CAmazonDlg::AttachToHost() {
    return HostAttachment::Attach(m_dispDocument, m_dispBooking, m_rueckfragen);
}

void CAmazonDlg::BelegkreiseFuellen() {
    m_comboBelegkreis->addItem(QStringLiteral(" "));
    m_comboBelegkreis->addItems(HostAttachment::DocumentCircles(m_dispBooking));
    m_comboBelegkreis->setCurrentIndex(-1);
}

void CAmazonDlg::SetFieldText(QLineEdit* field, const QString& text) {
    if (field->text() != text)
        field->setText(text);
    else
        Q_EMIT field->textChanged(text);
}

// --- Fee rules ------------------------------------------------------------

void CAmazonDlg::OnUStId() {
    const bool checked = m_chkUStId->isChecked();
    m_editUStLuxemburg->setEnabled(!checked);
    if (checked) {
        m_ldUStLuxemburgGemerkt = QString(m_ldUStLuxemburg);
        SetFieldText(m_editUStLuxemburg, QStringLiteral("0,00"));
        m_ldUStLuxemburg = QStringLiteral("0,00");
        m_editGegenkonto->setText(m_strGegenkontoUStId);
    } else {
        m_ldUStLuxemburg = QString(m_ldUStLuxemburgGemerkt);
        SetFieldText(m_editUStLuxemburg, m_ldUStLuxemburg);
        m_editGegenkonto->setText(m_strGegenkonto);
    }
    RecalcAllSales();
    Q_EMIT ArbeitGeaendert();
}

void CAmazonDlg::OnPowerseller() {
    const bool checked = m_chkPowerseller->isChecked();
    m_editFesteGebuehr->setEnabled(!checked);
    if (checked) {
        m_ldFesteGebuehrGemerkt = QString(m_ldFesteGebuehr);
        SetFieldText(m_editFesteGebuehr, QStringLiteral("0,00"));
        m_ldFesteGebuehr = QStringLiteral("0,00");
    } else {
        m_ldFesteGebuehr = QString(m_ldFesteGebuehrGemerkt);
        SetFieldText(m_editFesteGebuehr, m_ldFesteGebuehr);
    }
    RecalcAllSales();
    Q_EMIT ArbeitGeaendert();
}

void CAmazonDlg::OnChangeUStLuxemburg() {
    m_ldUStLuxemburg = m_editUStLuxemburg->text();
    RecalcAllSales();
    Q_EMIT ArbeitGeaendert();
}

void CAmazonDlg::OnChangeFesteGebuehr() {
    m_ldFesteGebuehr = m_editFesteGebuehr->text();
    RecalcAllSales();
    Q_EMIT ArbeitGeaendert();
}

void CAmazonDlg::OnChangeUeberwiesen() {
    RecalcTotals();
    Q_EMIT ArbeitGeaendert();
}

// Every change of the sales ends in the totals, and so here.
void CAmazonDlg::OnChangeRestbetrag() {
    UpdateButtons();
    Q_EMIT ArbeitGeaendert();
}

void CAmazonDlg::OnChangeBuchungsangaben() {
    Q_EMIT ArbeitGeaendert();
}

void CAmazonDlg::OnListItemChanged() {
    UpdateButtons();
}

// --- Sales list -------------------------------------------------------------

QString CAmazonDlg::VerkaufZellenText(int row, int column) const {
    if (row < 0 || row >= m_arrVerkaeufe.size())
        return QString();
    const CVerkaufData& verkauf = m_arrVerkaeufe[row];
    switch (column) {
    case 0:
        return VerkaufNrText(verkauf.m_nVerkaufNr);
    case 1:
        return verkauf.m_strBuchungstext;
    case 2:
        return verkauf.m_strKonto;
    case 3:
        return m_arrBetraege.BruttoText(row);
    case 4:
        return m_arrBetraege.GebuehrenText(row);
    case 5:
        return m_arrBetraege.NettoText(row);
    case 6:
        return verkauf.UStAngabe().Kurztext();
    case 7:
        return verkauf.MonatText();
    default:
        return QString();
    }
}

void CAmazonDlg::VerkaufszeilenNeuZeichnen() {
    m_listVerkaeufe->RedrawItems(0, m_listVerkaeufe->GetItemCount() - 1);
}

void CAmazonDlg::VerkaufAnhaengen(CVerkaufData verkauf) {
    verkauf.m_nVerkaufNr = GetSaleNumber(m_arrVerkaeufe, verkauf.m_strBuchungstext, -1);
    // The record first: the new row asks for its texts at once.
    m_arrBetraege.Set(m_arrVerkaeufe.size(), verkauf, m_ldUStLuxemburg);
    m_arrVerkaeufe.append(verkauf);
    m_listVerkaeufe->InsertCallbackItem(m_listVerkaeufe->GetItemCount());
}

void CAmazonDlg::SetzeVerkaeufe(QList<CVerkaufData> verkaeufe) {
    m_listVerkaeufe->DeleteAllItems();
    m_arrVerkaeufe = std::move(verkaeufe);
    // The records and their amounts first: each new row asks for its texts.
    m_arrBetraege.Recompute(m_arrVerkaeufe, m_ldUStLuxemburg);
    for (int row = 0; row < m_arrVerkaeufe.size(); ++row)
        m_listVerkaeufe->InsertCallbackItem(row);
}

int CAmazonDlg::SelectedRow() const {
    return m_listVerkaeufe->GetNextItem(-1, CReportCtrl::LVNI_SELECTED);
}

void CAmazonDlg::OnNeuerVerkauf() {
    CVerkaufData verkauf;
    CVerkaufDlg dlg(verkauf, m_ldUStLuxemburg, m_strSettingsPath, m_dispBooking, this);
    if (!m_strAbrechnungsId.isEmpty())
        dlg.ErlaubeKorrektur();
    if (dlg.DoModal() == platform::IDOK) {
        VerkaufAnhaengen(verkauf);
        RecalcTotals();
    }
    UpdateButtons();
}

void CAmazonDlg::OnVerkaufAendern() {
    const int row = SelectedRow();
    if (row < 0) {
        platform::MessageBeep();
        return;
    }
    CVerkaufData verkauf = m_arrVerkaeufe[row];
    CVerkaufDlg dlg(verkauf, m_ldUStLuxemburg, m_strSettingsPath, m_dispBooking, this);
    if (dlg.DoModal() == platform::IDOK) {
        m_arrVerkaeufe[row] = verkauf;
        m_arrBetraege.Set(row, verkauf, m_ldUStLuxemburg);
        // The new numbers reach column 0 of every row through the redraw.
        RenumberSales(m_arrVerkaeufe);
        VerkaufszeilenNeuZeichnen();
        RecalcTotals();
    }
    UpdateButtons();
}

void CAmazonDlg::OnVerkaufLoeschen() {
    const int row = SelectedRow();
    if (row < 0) {
        platform::MessageBeep();
        return;
    }
    if (platform::MessageBox(QStringLiteral("Soll dieser Einzelverkauf wirklich entfernt werden?"),
                             platform::MessageButtons::YesNo) != platform::IDYES)
        return;
    m_listVerkaeufe->DeleteItem(row);
    m_arrVerkaeufe.removeAt(row);
    m_arrBetraege.Remove(row);
    const int stillSelected = SelectedRow();
    if (stillSelected >= 0)
        m_listVerkaeufe->SetItemState(stillSelected, 0, CReportCtrl::LVIS_SELECTED);
    RenumberSales(m_arrVerkaeufe);
    VerkaufszeilenNeuZeichnen();
    // Without its sales the list no longer books that settlement.
    if (std::none_of(m_arrVerkaeufe.cbegin(), m_arrVerkaeufe.cend(),
                     [](const CVerkaufData& v) { return !v.HatBerechneteGebuehren(); })) {
        m_strAbrechnungsId.clear();
        GutgeschriebenEinrichten(QString());
    }
    RecalcTotals();
    UpdateButtons();
}

// Every keystroke in the VAT and fixed-fee fields comes here: every sale is
// computed, but only the rows in sight are drawn (and so formatted) again.
void CAmazonDlg::RecalcAllSales() {
    m_arrBetraege.Recompute(m_arrVerkaeufe, m_ldUStLuxemburg);
    VerkaufszeilenNeuZeichnen();
    RecalcTotals();
}

void CAmazonDlg::RecalcTotals() {
    // The values of the "Summe" and "Abzgl. Gebühren" columns added in list
    // order, as BerechneAbgleich adds its lists: this runs on every keystroke
    // in the payout field.
    const double sumOfSums = m_arrBetraege.SummeNetto();
    const double sumOfFees = m_arrBetraege.SummeGebuehren();
    // Imported sales carry every fee of theirs in Amazon's figure already.
    const int saleCount = ZahlDerVerkaeufeMitFesterGebuehr(m_arrVerkaeufe);
    const CAbgleichSummen totals = BerechneAbgleich(m_editUeberwiesen->text(), sumOfSums, sumOfFees,
                                                    saleCount, m_ldUStLuxemburg, m_ldFesteGebuehr);
    m_editSummeSummen->setText(totals.summeSummen);
    m_editSummeFesteGebuehren->setText(totals.summeFesteGebuehren);
    m_editSummeGebuehren->setText(totals.summeGebuehren);
    // The posting button follows the remaining amount through its change handler.
    SetFieldText(m_editRestbetrag, totals.restbetrag);
}

void CAmazonDlg::UpdateButtons() {
    const int rows = m_listVerkaeufe->GetItemCount();
    const bool selected = rows > 0 && SelectedRow() >= 0;
    m_btnAendern->setEnabled(selected);
    m_btnLoeschen->setEnabled(selected);
    // A text comparison: "-0,00" does not enable posting.
    m_btnBuchen->setEnabled(rows > 0 && m_editRestbetrag->text() == QLatin1String("0,00"));
    // An empty list has nothing to sum up.
    m_btnUebersicht->setEnabled(rows > 0);
}

void CAmazonDlg::ResetAfterPosting() {
    m_einsteller.SetUngewiss(false);
    m_strAbrechnungsId.clear();
    GutgeschriebenEinrichten(QString());
    m_arrVerkaeufe.clear();
    m_arrBetraege.Clear();
    m_listVerkaeufe->DeleteAllItems();
    m_ldUeberwiesen = 0.0;
    m_ldSummeSummen = 0.0;
    m_ldRestbetrag = 0.0;
    m_ldSummeFesteGebuehren = 0.0;
    m_ldSummeGebuehren = 0.0;
    SetFieldText(m_editUeberwiesen, m_ldUeberwiesen);
    RecalcTotals();
    UpdateButtons();
}

void CAmazonDlg::OnTipp() {
    platform::MessageBox(LoadString(IDS_TIPP));
}

// --- Settings ---------------------------------------------------------------

void CAmazonDlg::OnEinstellungen() {
    OpenSettingsForEditing(m_strSettingsPath);
}

void CAmazonDlg::OnEinstellungenZuruecksetzen() {
    ResetSettingsToDefaults(ProgramPath(), m_strSettingsPath);
}

// --- Posting ----------------------------------------------------------------

QString CAmazonDlg::AktuellerBelegkreis() const {
    return m_comboBelegkreis->currentIndex() < 0 ? QString() : m_comboBelegkreis->currentText();
}

QList<CBuchungsTeil> CAmazonDlg::BuchungsTeile(SplitBookingInput& input, BookingHeader& kopf) {
    m_ldUeberwiesen = m_editUeberwiesen->text();
    m_ldSummeGebuehren = m_editSummeGebuehren->text();
    input.ueberwiesen = m_ldUeberwiesen;
    input.summeGebuehren = m_ldSummeGebuehren;
    input.gegenkonto = m_editGegenkonto->text();
    input.geldkonto = m_editGeldkonto->text();
    input.hauptbuchungstext = m_editBuchungstext->text();
    input.buchungsdatum = m_dateBuchungsdatum->date();
    input.sales = m_arrVerkaeufe;
    input.abrechnung = !m_strAbrechnungsId.isEmpty();
    kopf = CSplittbuchung::KopfAus(input, AktuellerBelegkreis());
    return CMonatsteilung::TeileDerBuchung(
        m_arrVerkaeufe, m_strAbrechnungsId, kopf, m_einstellungen.m_nNachMonatenTeilen != 0,
        AccountNumber(m_einstellungen.m_strUebertragskonto), m_ldUStLuxemburg);
}

void CAmazonDlg::OnUebersicht() {
    SplitBookingInput input;
    BookingHeader kopf;
    const CImportKonten konten = CImportKontenVorgabe::Aus(m_einstellungen, QString());
    const QList<CBuchungsTeil> teile = BuchungsTeile(input, kopf);
    const QString titel = QStringLiteral("Übersicht ") + m_editBuchungstext->text();
    if (!IstFremdwaehrung()) {
        CUebersichtDlg(CAbrechnungsUebersicht::Aus(teile, m_ldUStLuxemburg, konten), titel, this)
            .exec();
        return;
    }
    // A settlement in another currency at a glance as it will be booked:
    // each line at its original, with the exchange difference.
    QString fehler;
    const std::optional<CBuchungsplan> plan = PlanDer(teile, kopf, fehler);
    if (!plan) {
        platform::MessageBox(fehler);
        return;
    }
    CUebersichtDlg(CAbrechnungsUebersicht::Aus(teile, *plan, m_ldUStLuxemburg, konten), titel, this)
        .exec();
}

std::optional<CBuchungsplan> CAmazonDlg::Buchungsplan(SplitBookingInput& input, QString& fehler) {
    BookingHeader kopf;
    const QList<CBuchungsTeil> teile = BuchungsTeile(input, kopf);
    return PlanDer(teile, kopf, fehler);
}

std::optional<CBuchungsplan> CAmazonDlg::PlanDer(const QList<CBuchungsTeil>& teile,
                                                 const BookingHeader& kopf, QString& fehler) const {
    CBuchungsplan plan = CMonatsteilung::Plan(teile, m_strAbrechnungsId, m_ldUStLuxemburg);
    if (!IstFremdwaehrung())
        return plan;
    CFremdwaehrungsPlan::Liste liste{m_arrVerkaeufe, m_strAbrechnungsId, kopf, m_ldUStLuxemburg};
    fehler = CFremdwaehrungsPlan::InEuroBuchen(
        plan, m_umrechnung, liste,
        CCentBetrag::GenauAusEingabe(m_editGutgeschrieben->text().trimmed()), m_einstellungen);
    if (!fehler.isEmpty())
        return std::nullopt;
    return plan;
}

// A typed list and an imported settlement alike: one plan, one poster.
void CAmazonDlg::OnSplittbuchung() {
    SplitBookingInput input;
    QString fehler;
    const std::optional<CBuchungsplan> geplant = Buchungsplan(input, fehler);
    if (!geplant) {
        platform::MessageBox(fehler);
        return;
    }
    const CBuchungsplan& plan = *geplant;
    switch (m_einsteller.Einstellen(plan, input, &m_abrechnungsBuchung,
                                    [this] { Q_EMIT BuchungEingestellt(); })) {
    case CPlanEinsteller::Ergebnis::Gebucht:
        break;
    case CPlanEinsteller::Ergebnis::AbgelehntBeiBuchungstext:
        m_editBuchungstext->setFocus(Qt::OtherFocusReason);
        return;
    case CPlanEinsteller::Ergebnis::AbgelehntBeiBuchungsdatum:
        m_dateBuchungsdatum->setFocus(Qt::OtherFocusReason);
        return;
    case CPlanEinsteller::Ergebnis::Ungewiss:
        // The draft keeps that the booking was not confirmed.
        Q_EMIT ArbeitGeaendert();
        return;
    default:
        return;
    }
    FuerNaechsteAuszahlungBereitmachen();
}

// The posting button is disabled now and would hand the focus on to the
// first check box, where a Space meant for nothing switches the VAT mode.
// The next thing to type is the next payout.
void CAmazonDlg::FuerNaechsteAuszahlungBereitmachen() {
    ResetAfterPosting();
    m_editUeberwiesen->setFocus(Qt::OtherFocusReason);
    // Selected whether or not the window is active now: typing replaces it.
    m_editUeberwiesen->selectAll();
    Q_EMIT BereitFuerNaechsteAuszahlung();
}

// --- Draft ------------------------------------------------------------------

CEntwurf CAmazonDlg::EntwurfNehmen() const {
    CEntwurf entwurf;
    entwurf.m_bUStId = m_chkUStId->isChecked();
    entwurf.m_strUStLuxemburg = m_editUStLuxemburg->text();
    entwurf.m_strGegenkonto = m_editGegenkonto->text();
    entwurf.m_bPowerseller = m_chkPowerseller->isChecked();
    entwurf.m_strFesteGebuehr = m_editFesteGebuehr->text();
    entwurf.m_strUeberwiesen = m_editUeberwiesen->text();
    entwurf.m_arrVerkaeufe = m_arrVerkaeufe;
    entwurf.m_dateBuchungsdatum = m_dateBuchungsdatum->date();
    entwurf.m_strBelegkreis = AktuellerBelegkreis();
    entwurf.m_strHauptbuchungstext = m_editBuchungstext->text();
    entwurf.m_strGeldkonto = m_editGeldkonto->text();
    entwurf.m_strAbrechnungsId = m_strAbrechnungsId;
    entwurf.m_bBuchungUngewiss = m_einsteller.Ungewiss();
    if (m_umrechnung.IstFremdwaehrung()) {
        entwurf.m_strGutgeschrieben = m_editGutgeschrieben->text();
        entwurf.m_strWaehrung = m_umrechnung.m_strWaehrung;
        entwurf.m_strKurse = m_umrechnung.KurseText();
        entwurf.m_arrVerkaeufeUmgerechnet = m_umrechnung.m_arrUmgerechnet;
        entwurf.m_arrVerkaeufeOriginal = m_umrechnung.m_arrOriginal;
    }
    return entwurf;
}

// The check boxes switch as clicks would (so that unchecking later brings
// back the settings' values), then the fields get the texts they had. A
// document circle the host no longer has stays unselected.
void CAmazonDlg::EntwurfWiederherstellen(const CEntwurf& entwurf) {
    if (m_chkUStId->isChecked() != entwurf.m_bUStId) {
        m_chkUStId->setChecked(entwurf.m_bUStId);
        OnUStId();
    }
    if (!entwurf.m_bUStId)
        SetFieldText(m_editUStLuxemburg, entwurf.m_strUStLuxemburg);
    if (m_chkPowerseller->isChecked() != entwurf.m_bPowerseller) {
        m_chkPowerseller->setChecked(entwurf.m_bPowerseller);
        OnPowerseller();
    }
    if (!entwurf.m_bPowerseller)
        SetFieldText(m_editFesteGebuehr, entwurf.m_strFesteGebuehr);
    m_editGegenkonto->setText(entwurf.m_strGegenkonto);
    m_editGeldkonto->setText(entwurf.m_strGeldkonto);

    // Numbered afresh as "Neuer Verkauf" numbers them one after the other,
    // amounts computed with the fee rules just restored.
    QList<CVerkaufData> verkaeufe = entwurf.m_arrVerkaeufe;
    RenumberSales(verkaeufe);
    SetzeVerkaeufe(std::move(verkaeufe));

    m_dateBuchungsdatum->setDate(entwurf.m_dateBuchungsdatum);
    m_comboBelegkreis->setCurrentIndex(
        entwurf.m_strBelegkreis.isEmpty()
            ? -1
            : m_comboBelegkreis->findText(entwurf.m_strBelegkreis, Qt::MatchExactly));
    m_editBuchungstext->setText(entwurf.m_strHauptbuchungstext);
    m_strAbrechnungsId = entwurf.m_strAbrechnungsId;
    UmrechnungWiederherstellen(entwurf);
    m_einsteller.SetUngewiss(entwurf.m_bBuchungUngewiss);
    SetFieldText(m_editUeberwiesen, entwurf.m_strUeberwiesen);
    RecalcAllSales();
    UpdateButtons();
}

// A draft whose rates cannot be read keeps its list in euros, which then
// cannot be posted until the settlement is read again; nothing is lost.
void CAmazonDlg::UmrechnungWiederherstellen(const CEntwurf& entwurf) {
    CUmrechnungsAngaben umrechnung;
    const auto kurse = CUmrechnungsAngaben::KurseAusText(entwurf.m_strKurse);
    if (!entwurf.m_strWaehrung.isEmpty() && kurse && !kurse->empty()) {
        umrechnung.m_strWaehrung = entwurf.m_strWaehrung;
        umrechnung.m_arrKurse = *kurse;
        umrechnung.m_arrUmgerechnet = entwurf.m_arrVerkaeufeUmgerechnet;
        umrechnung.m_arrOriginal = entwurf.m_arrVerkaeufeOriginal;
    }
    GutgeschriebenEinrichten(QString());
    if (umrechnung.IstFremdwaehrung()) {
        m_umrechnung = std::move(umrechnung);
        m_editGutgeschrieben->setEnabled(true);
        m_editGutgeschrieben->setText(entwurf.m_strGutgeschrieben);
    }
}

// --- Window -----------------------------------------------------------------

// Enter does nothing here (a focused push button is still pressed by it) and
// Escape never closes the dialog: it ends only through its frame.
void CAmazonDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled())
            button->click();
        event->accept();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void CAmazonDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

// --- Settlement report ------------------------------------------------------

void CAmazonDlg::OnAbrechnungEinlesen() {
    if (const QStringList pfade = CAbrechnungsImport::DateienWaehlen(this, m_strAbrechnungsOrdner);
        !pfade.isEmpty())
        AbrechnungEinlesen(pfade);
}

bool CAmazonDlg::AbrechnungEinlesen(const QStringList& genannt) {
    // A folder stands for the files in it; an empty one is named as it is.
    QStringList pfade = CAbrechnungsStapel::Dateien(genannt);
    if (pfade.isEmpty())
        pfade = genannt;
    if (CAbrechnungsStapel::SindMehrere(pfade))
        return AbrechnungenZeigen(pfade);
    // The revenue account is read as the single-sale dialog reads it: a change counts at once.
    CImportKonten konten =
        CImportKontenVorgabe::Aus(m_einstellungen, ReadDefaultAccount(m_strSettingsPath));
    konten.m_zeilenRegeln = m_zeilenRegeln;
    CKursLuecke luecke;
    std::optional<CAbrechnungsUebernahme> uebernahme = CAbrechnungsImport::Einlesen(
        pfade, konten, m_abrechnungsBuchung, m_arrVerkaeufe.size(), &luecke);
    if (!luecke.IstLeer())
        m_kursLuecke = luecke;
    if (!uebernahme)
        return false;
    m_kursLuecke = CKursLuecke();
    UebernehmeAbrechnung(*uebernahme);
    if (const std::optional<CVerkaufData> differenz =
            CAbrechnungsImport::Nachfragen(*uebernahme, m_einstellungen)) {
        m_umrechnung = uebernahme->m_umrechnung;
        VerkaufAnhaengen(*differenz);
        RecalcTotals();
        UpdateButtons();
    }
    return true;
}

void CAmazonDlg::OnKurse() {
    const bool wartet = !m_kursLuecke.IstLeer();
    QList<int> monate;
    QString waehrung;
    if (wartet) {
        waehrung = m_kursLuecke.m_strWaehrung;
        monate = m_kursLuecke.m_arrMonate;
    } else if (m_umrechnung.IstFremdwaehrung()) {
        waehrung = m_umrechnung.m_strWaehrung;
        for (const auto& [monat, kurs] : m_umrechnung.m_arrKurse)
            monate << monat;
    }
    CKurseDlg dlg(waehrung, monate, this);
    if (dlg.exec() != QDialog::Accepted || !dlg.Geaendert())
        return;
    if (wartet) {
        // The settlement that waited for these rates, read again now.
        const QStringList pfade = m_kursLuecke.m_arrPfade;
        m_kursLuecke = CKursLuecke();
        AbrechnungEinlesen(pfade);
    } else if (m_umrechnung.IstFremdwaehrung()) {
        platform::MessageBox(QStringLiteral("Die Abrechnung in der Liste bleibt mit den Kursen "
                                            "umgerechnet, mit denen sie eingelesen wurde. Lesen "
                                            "Sie sie erneut ein, um die geänderten Kurse zu "
                                            "verwenden."));
    }
}

// Many settlements at once go to their list; one chosen there comes back
// here alone, read in as today.
bool CAmazonDlg::AbrechnungenZeigen(const QStringList& pfade) {
    QStringList belegkreise;
    for (int i = 0; i < m_comboBelegkreis->count(); ++i)
        if (!m_comboBelegkreis->itemText(i).trimmed().isEmpty())
            belegkreise << m_comboBelegkreis->itemText(i);
    CAbrechnungenDlg liste(m_dispDocument, m_dispBooking, m_abrechnungsBuchung, m_buchungsAbsichten,
                           m_strSettingsPath, belegkreise, this);
    liste.Einlesen(pfade);
    if (liste.exec() != QDialog::Accepted || liste.Gewaehlt().isEmpty())
        return false;
    return AbrechnungEinlesen(liste.Gewaehlt());
}

void CAmazonDlg::UebernehmeAbrechnung(const CAbrechnungsUebernahme& uebernahme) {
    SetzeVerkaeufe(uebernahme.m_arrVerkaeufe);
    m_strAbrechnungsId = uebernahme.m_strAbrechnungsId;
    m_umrechnung = uebernahme.m_umrechnung;
    // Until the user types the bank's figure: the payout at the monthly rates.
    GutgeschriebenEinrichten(m_umrechnung.IstFremdwaehrung() ? uebernahme.m_strUeberwiesen
                                                             : QString());
    m_dateBuchungsdatum->setDate(CImportHinweise::Buchungsdatum(uebernahme));
    m_editBuchungstext->setText(QStringLiteral("Amazon-Abrechnung ") +
                                uebernahme.m_strAbrechnungsId);
    // Amazon's fees of the settlement: with German VAT, or before the switch
    // by the VAT id: under reverse charge or gross.
    m_editGegenkonto->setText(CUStBehandlung::GebuehrenkontoImport(
        m_einstellungen, uebernahme.m_dateEnde, m_chkUStId->isChecked()));
    // The payout's change handler recomputes the totals, and the remaining
    // amount's handler the buttons.
    SetFieldText(m_editUeberwiesen, uebernahme.m_strUeberwiesen);
    UpdateButtons();
}

void CAmazonDlg::GutgeschriebenEinrichten(const QString& betrag) {
    if (betrag.isEmpty())
        m_umrechnung = CUmrechnungsAngaben();
    m_editGutgeschrieben->setEnabled(!betrag.isEmpty());
    m_editGutgeschrieben->setText(betrag);
}

// A report file dropped anywhere on the window is imported.
void CAmazonDlg::AcceptFileDrops() {
    connect(new CDateiAnnahme(*this), &CDateiAnnahme::DateienAbgelegt, this,
            qOverload<const QStringList&>(&CAmazonDlg::AbrechnungEinlesen));
}

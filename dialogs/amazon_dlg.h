#pragma once

#include "controls/check_edit.h"
#include "controls/dm_edit.h"
#include "controls/report_ctrl.h"
#include "dialogs/abrechnungs_import.h"
#include "dialogs/box_rueckfragen.h"
#include "money/ldstring.h"
#include "platform/widgets/date_picker.h"
#include "posting/buchungsplan.h"
#include "posting/host_attachment.h"
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "posting/plan_einsteller.h"
#include "posting/splittbuchung.h"
#include "sales/entwurf.h"
#include "sales/verkauf_betraege.h"
#include "sales/verkauf_data.h"
#include "settings/amazon_einstellungen.h"
#include "settlement/abrechnungs_buchung.h"
#include "settlement/abrechnungs_zuordnung.h"
#include "settlement/umrechnungs_angaben.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct CAbrechnungsUebernahme;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The module's main window: fee rules, the payout, the list of product
// sales with the reconciliation down to a remaining amount of 0,00, and the
// split booking into the host's booking batch. It owns all state; nothing is
// saved when it closes.
class CAmazonDlg : public QDialog {
    Q_OBJECT

public:
    // How the initialisation ended.
    using InitResult = HostAttachment::Result;

    explicit CAmazonDlg(QWidget* parent = nullptr);
    ~CAmazonDlg() override;

    // Initialises the dialog (once) and runs it modally. Returns IDCANCEL when
    // it was closed, or -1 when it ended during initialisation because the
    // host is not running.
    int DoModal();
    // The initialisation on its own, for the start-up and for tests.
    InitResult OnInitDialog();

    // Controls of template 102.
    QCheckBox* m_chkUStId = nullptr;                     // 1003
    CDMEdit* m_editUStLuxemburg = nullptr;               // 1004
    CCheckEdit* m_editGegenkonto = nullptr;              // 1013
    QCheckBox* m_chkPowerseller = nullptr;               // 1014
    CDMEdit* m_editFesteGebuehr = nullptr;               // 1015
    CDMEdit* m_editUeberwiesen = nullptr;                // 1010
    platform::DatePicker* m_dateBuchungsdatum = nullptr; // 1026
    QComboBox* m_comboBelegkreis = nullptr;              // 1032
    QLineEdit* m_editBuchungstext = nullptr;             // 1025
    CCheckEdit* m_editGeldkonto = nullptr;               // 1005
    CReportCtrl* m_listVerkaeufe = nullptr;              // 1006
    QPushButton* m_btnAendern = nullptr;                 // 1008
    QPushButton* m_btnLoeschen = nullptr;                // 1009
    QPushButton* m_btnBuchen = nullptr;                  // 1002
    QPushButton* m_btnUebersicht = nullptr;
    // A settlement in another currency: the euros the bank credited, and
    // the monthly rates ("Kurse…").
    CDMEdit* m_editGutgeschrieben = nullptr;
    QPushButton* m_btnKurse = nullptr;
    QLineEdit* m_editSummeFesteGebuehren = nullptr; // 1016
    CDMEdit* m_editSummeSummen = nullptr;           // 1011
    CDMEdit* m_editRestbetrag = nullptr;            // 1012
    CDMEdit* m_editSummeGebuehren = nullptr;        // 1019

    QIcon m_hIcon;
    CLDString m_ldFesteGebuehr{0.99};
    CLDString m_ldUStLuxemburg{15.0};
    CLDString m_ldFesteGebuehrGemerkt{0.0};
    CLDString m_ldUStLuxemburgGemerkt{0.0};
    CLDString m_ldUeberwiesen{0.0};
    CLDString m_ldSummeSummen{0.0};
    CLDString m_ldSummeFesteGebuehren{0.0};
    CLDString m_ldRestbetrag{0.0};
    CLDString m_ldSummeGebuehren{0.0};
    QString m_strGeldkonto = QStringLiteral("1200");
    QString m_strGegenkontoUStId = QStringLiteral("3125");
    QString m_strGegenkonto = QStringLiteral("3100");
    QString m_strSettingsPath;
    // The settings as read at start, for the accounts of an imported settlement.
    CAmazonEinstellungen m_einstellungen;
    // Which row of a settlement report is which kind, as read at start.
    CZeilenRegeln m_zeilenRegeln = CZeilenRegeln::Standard();
    // settlement-id of the report the list was imported from; empty for a
    // list typed by hand. A successful posting records it as posted.
    QString m_strAbrechnungsId;
    // A settlement in another currency in the list: its rates and the
    // originals of its sales; empty for euros and a typed list.
    CUmrechnungsAngaben m_umrechnung;
    // A settlement read but waiting for a monthly rate: read again once
    // "Kurse…" stored the rates.
    CKursLuecke m_kursLuecke;
    // The folder the last report was chosen from, for the next file dialog.
    QString m_strAbrechnungsOrdner;
    HostDocument m_dispDocument;
    HostBookingInterface m_dispBooking;

    QList<CVerkaufData> m_arrVerkaeufe;
    // Gross, fees and net of each element of m_arrVerkaeufe, same order.
    CVerkaufBetraege m_arrBetraege;
    // The posting itself, and whether the last one is unconfirmed; it asks
    // and tells through message boxes.
    CBoxRueckfragen m_rueckfragen;
    // Each booking noted down before it goes to the host, in the data folder.
    CBuchungsAbsichten m_buchungsAbsichten;
    CPlanEinsteller m_einsteller{m_dispDocument, m_dispBooking, m_rueckfragen,
                                 &m_buchungsAbsichten};
    // The register of posted settlements: asked before import, written after posting.
    CAbrechnungsBuchung m_abrechnungsBuchung;

    // Handlers, named after the events they answer.
    void OnUStId();
    void OnPowerseller();
    void OnChangeUStLuxemburg();
    void OnChangeFesteGebuehr();
    void OnChangeUeberwiesen();
    void OnChangeRestbetrag();
    // The accounts, the booking date, the document circle and the main text.
    void OnChangeBuchungsangaben();
    void OnListItemChanged();
    void OnNeuerVerkauf();
    void OnVerkaufAendern();
    void OnVerkaufLoeschen();
    void OnSplittbuchung();
    void OnEinstellungen();
    void OnEinstellungenZuruecksetzen();
    void OnTipp();
    void OnAbout();
    void OnAbrechnungEinlesen();
    // "Übersicht…": the bookings the posting would make now, at a glance.
    void OnUebersicht();
    // "Kurse…": the monthly rates of the settlement's months, to look at
    // and to type a missing one.
    void OnKurse();

    // Imports a settlement report file into the list (button, drop, command
    // line), with Amazon's VAT report when it is one of the files: asks
    // before it replaces a list or imports a settlement posted before; bad
    // input is reported and changes nothing. True when imported.
    bool AbrechnungEinlesen(const QStringList& pfade);
    bool AbrechnungEinlesen(const QString& path) { return AbrechnungEinlesen(QStringList{path}); }
    // More than one settlement (or a folder): the list "Abrechnungen".
    bool AbrechnungenZeigen(const QStringList& pfade);
    // The files to import once the dialog is up (the command line's).
    void SetStartAbrechnung(const QStringList& pfade) { m_strStartAbrechnung = pfade; }
    void SetStartAbrechnung(const QString& path) { SetStartAbrechnung(QStringList{path}); }
    // Puts an imported report's sales into the list and its payout, deposit
    // date and settlement-id into the fields, replacing what was there.
    void UebernehmeAbrechnung(const CAbrechnungsUebernahme& uebernahme);

    // The sales list and the reconciliation.
    // Numbers a new product sale by its booking text and appends it to the
    // array and the list; the caller recomputes the totals.
    void VerkaufAnhaengen(CVerkaufData verkauf);
    // Replaces the list by these numbered sales, in one pass.
    void SetzeVerkaeufe(QList<CVerkaufData> verkaeufe);
    void RecalcAllSales();
    void RecalcTotals();
    void UpdateButtons();
    void ResetAfterPosting();

    // The unposted work as the dialog shows it now, and the way back: the
    // fee rules, the sales, the payout and the posting fields as they were,
    // rows and totals computed afresh.
    CEntwurf EntwurfNehmen() const;
    void EntwurfWiederherstellen(const CEntwurf& entwurf);

Q_SIGNALS:
    // Something of the unposted work (EntwurfNehmen) may have changed: a fee
    // rule, the payout, the sales or a posting field.
    void ArbeitGeaendert();
    // The host took the booking: from here on the sales are posted, even
    // before the list is emptied.
    void BuchungEingestellt();
    // After a posting: the list and the amounts are empty again.
    void BereitFuerNaechsteAuszahlung();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void ConnectHandlers();
    void VerkaufslisteEinrichten();
    void ApplySettings();
    InitResult AttachToHost();
    void BelegkreiseFuellen();
    void AcceptFileDrops();
    // The posting's input and header from the fields, and the bookings it
    // makes of the list (one, or one per month).
    QList<CBuchungsTeil> BuchungsTeile(SplitBookingInput& input, BookingHeader& kopf);
    // The plan of one click on the posting button, and what its checks
    // read. Nothing when a settlement in another currency cannot be booked
    // as the list stands: fehler says why.
    std::optional<CBuchungsplan> Buchungsplan(SplitBookingInput& input, QString& fehler);
    // The plan of these parts; a settlement in another currency booked at
    // its originals and the euros typed as credited.
    std::optional<CBuchungsplan> PlanDer(const QList<CBuchungsTeil>& teile,
                                         const BookingHeader& kopf, QString& fehler) const;
    bool IstFremdwaehrung() const {
        return m_umrechnung.IstFremdwaehrung() && !m_strAbrechnungsId.isEmpty();
    }
    // The field "Gutgeschrieben (EUR)" for the list's settlement.
    void GutgeschriebenEinrichten(const QString& betrag);
    void UmrechnungWiederherstellen(const CEntwurf& entwurf);

    // Writes a field and runs its change handler even when the text stays
    // the same, as a Windows edit reports every text set.
    void SetFieldText(QLineEdit* field, const QString& text);
    // The text of a list cell, from the sale record and its amounts.
    QString VerkaufZellenText(int row, int column) const;
    // The list draws the rows in sight afresh from the records.
    void VerkaufszeilenNeuZeichnen();
    int SelectedRow() const;
    QString AktuellerBelegkreis() const;
    // After a posting that reached the host: reset, focus on the payout.
    void FuerNaechsteAuszahlungBereitmachen();

    bool m_bInitialised = false;
    QStringList m_strStartAbrechnung;
};

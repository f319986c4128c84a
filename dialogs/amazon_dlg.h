#pragma once

#include "controls/check_edit.h"
#include "controls/dm_edit.h"
#include "controls/report_ctrl.h"
#include "money/ldstring.h"
#include "platform/widgets/date_picker.h"
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "sales/entwurf.h"
#include "sales/verkauf_betraege.h"
#include "sales/verkauf_data.h"
#include "settlement/abrechnungs_zuordnung.h"
#include "settlement/gebuchte_abrechnungen.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>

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
    enum class InitResult {
        Ready,          // attached to the running host
        WithoutHost,    // the host is not registered: usable, but no host calls
        HostNotRunning, // registered but not running: the program must end (exit code 1)
        WithoutAutomation, // running, but without a document object: usable, no host calls
    };

    explicit CAmazonDlg(QWidget* parent = nullptr);
    ~CAmazonDlg() override;

    // Initialises the dialog (once) and runs it modally. Returns IDCANCEL when
    // it was closed, or -1 when it ended during initialisation because the
    // host is not running.
    int DoModal();
    // The initialisation on its own, for the start-up and for tests.
    InitResult OnInitDialog();

    // Controls of template 102.
    QCheckBox* m_chkUStId = nullptr;                 // 1003
    CDMEdit* m_editUStLuxemburg = nullptr;           // 1004
    CCheckEdit* m_editGegenkonto = nullptr;          // 1013
    QCheckBox* m_chkPowerseller = nullptr;           // 1014
    CDMEdit* m_editFesteGebuehr = nullptr;           // 1015
    CDMEdit* m_editUeberwiesen = nullptr;            // 1010
    platform::DatePicker* m_dateBuchungsdatum = nullptr; // 1026
    QComboBox* m_comboBelegkreis = nullptr;          // 1032
    QLineEdit* m_editBuchungstext = nullptr;         // 1025
    CCheckEdit* m_editGeldkonto = nullptr;           // 1005
    CReportCtrl* m_listVerkaeufe = nullptr;          // 1006
    QPushButton* m_btnAendern = nullptr;             // 1008
    QPushButton* m_btnLoeschen = nullptr;            // 1009
    QPushButton* m_btnBuchen = nullptr;              // 1002
    QLineEdit* m_editSummeFesteGebuehren = nullptr;  // 1016
    CDMEdit* m_editSummeSummen = nullptr;            // 1011
    CDMEdit* m_editRestbetrag = nullptr;             // 1012
    CDMEdit* m_editSummeGebuehren = nullptr;         // 1019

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
    // Accounts of an imported settlement report (settings, read with the others).
    QString m_strErstattungskonto;
    QString m_strEinbehaltkonto = QStringLiteral("1360");
    // settlement-id of the report the list was imported from; empty for a
    // list typed by hand. A successful posting records it as posted.
    QString m_strAbrechnungsId;
    // The folder the last report was chosen from, for the next file dialog.
    QString m_strAbrechnungsOrdner;
    HostDocument m_dispDocument;
    HostBookingInterface m_dispBooking;

    QList<CVerkaufData> m_arrVerkaeufe;
    // Gross, fees and net of each element of m_arrVerkaeufe, same order.
    CVerkaufBetraege m_arrBetraege;
    // A posting whose call broke off after the host may have received it
    // (no answer, or the host died during the call): it may be in the batch.
    // Until a posting succeeds, each click asks before it posts again.
    bool m_bBuchungUngewiss = false;

    // Handlers, named after the events they answer.
    void OnUStId();
    void OnPowerseller();
    void OnChangeUStLuxemburg();
    void OnChangeFesteGebuehr();
    void OnChangeUeberwiesen();
    void OnChangeRestbetrag();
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

    // Imports a settlement report file into the list (button, drop, command
    // line): asks before it replaces a list or imports a settlement posted
    // before; bad input is reported and changes nothing. True when imported.
    bool AbrechnungEinlesen(const QString& path);
    // A report to import once the dialog is up (the command line's file).
    void SetStartAbrechnung(const QString& path) { m_strStartAbrechnung = path; }
    // Puts an imported report's sales into the list and its payout, deposit
    // date and settlement-id into the fields, replacing what was there.
    void UebernehmeAbrechnung(const CAbrechnungsUebernahme& uebernahme);

    // The sales list and the reconciliation.
    // Numbers a new product sale by its booking text and appends it to the
    // array and the list; the caller recomputes the totals.
    void AppendSale(CVerkaufData verkauf);
    void RecalcAllSales();
    void RecalcTotals();
    void UpdateButtons();
    void ResetAfterPosting();

    // The unposted work as the dialog shows it now, and the way back: the
    // fee rules, the sales, the payout and the posting fields as they were,
    // rows and totals computed afresh.
    CEntwurf TakeEntwurf() const;
    void RestoreEntwurf(const CEntwurf& entwurf);

Q_SIGNALS:
    // The host took the booking: from here on the sales are posted, even
    // before the list is emptied.
    void BuchungEingestellt();
    // After a posting: the list and the amounts are empty again.
    void BereitFuerNaechsteAuszahlung();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ActivateIfShown();
    void BuildControls();
    void ConnectHandlers();
    void SetUpSalesList();
    void ApplySettings();
    InitResult AttachToHost();
    void FillDocumentCircles();
    void ShowWindowMenu(const QPoint& globalPos);
    void AcceptFileDrops();
    CImportKonten ImportKonten() const;
    // The register of posted settlements, read afresh; a damaged file is
    // reported once per run.
    CGebuchteAbrechnungen GebuchteAbrechnungen();
    bool AbrechnungSchonGebucht(const QString& abrechnungsId);
    void TrageAbrechnungEin(const QString& belegkreis, qint32 belegnummer);

    // Writes a field and runs its change handler even when the text stays
    // the same, as a Windows edit reports every text set.
    void SetFieldText(QLineEdit* field, const QString& text);
    // The text of a list cell, from the sale record and its amounts.
    QString SaleCellText(int row, int column) const;
    // The list draws the rows in sight afresh from the records.
    void RedrawSaleRows();
    int SelectedRow() const;
    QString CurrentBelegkreis() const;
    bool ConfirmPostingAgain() const;
    // After a posting that reached the host: reset, focus on the payout.
    void ReadyForNextPayout();
    // PostBookingText; nullopt when the call broke off with the outcome unknown.
    std::optional<qint16> PostBookingText(const QString& text);

    bool m_bInitialised = false;
    QString m_strStartAbrechnung;
    bool m_bRegisterFehlerGemeldet = false;
};

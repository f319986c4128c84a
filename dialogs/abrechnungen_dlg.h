#pragma once

#include "jahreslauf/abrechnungs_stapel.h"
#include "jahreslauf/stapel_vorgaben.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CAbrechnungsBuchung;
class CBuchungsAbsichten;
class HostBookingInterface;
class HostDocument;
class QComboBox;
class QProgressDialog;
class QPushButton;
class QTreeWidget;

// "Abrechnungen": many settlement reports at once, one row per settlement
// sorted by deposit date with its state, and "Alle neuen buchen", which
// checks them all and posts the new ones in order behind a progress dialog
// that can stop between two settlements. A settlement left with a question
// opens alone in the main dialog on a double-click (the dialog then closes
// and Gewaehlt() names it).
class CAbrechnungenDlg : public QDialog {
    Q_OBJECT

public:
    CAbrechnungenDlg(HostDocument& document, HostBookingInterface& booking,
                     CAbrechnungsBuchung& register_, CBuchungsAbsichten& absichten,
                     QString settingsPath, const QStringList& belegkreise,
                     QWidget* parent = nullptr);
    ~CAbrechnungenDlg() override;

    // Reads the files into the list.
    void Einlesen(const QStringList& pfade);
    // "Alle neuen buchen".
    void OnAlleNeuenBuchen();
    void OnJahresuebersicht();
    // The files of the settlement the user chose to open alone (settlement
    // report, and its VAT report when it has one); empty when none.
    const QStringList& Gewaehlt() const { return m_arrGewaehlt; }

    const CAbrechnungsStapel& Stapel() const { return m_stapel; }

    QTreeWidget* m_liste = nullptr;
    QComboBox* m_comboBelegkreis = nullptr;
    QPushButton* m_btnAlleBuchen = nullptr;
    QPushButton* m_btnJahresuebersicht = nullptr;
    // The progress dialog of the run under way; null otherwise.
    QProgressDialog* m_fortschritt = nullptr;

Q_SIGNALS:
    // The run showed its progress (for the tests and the benchmark).
    void FortschrittGezeigt(const QString& text);

private:
    void Fuellen();
    void OnDoppelklick(int zeile);
    CStapelVorgaben Vorgaben() const;
    void LesenMitFortschritt(const CAbrechnungsStapel::Pruefen& pruefen, const QString& was);
    void ImHintergrund(QProgressDialog& fortschritt, const std::function<void()>& arbeit);

    HostDocument& m_document;
    HostBookingInterface& m_booking;
    CAbrechnungsBuchung& m_register;
    CBuchungsAbsichten& m_absichten;
    QString m_strSettingsPath;
    CStapelVorgaben m_vorgaben;
    CAbrechnungsStapel m_stapel;
    QStringList m_arrPfade;
    QStringList m_arrGewaehlt;
};

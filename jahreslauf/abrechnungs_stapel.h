#pragma once

#include "jahreslauf/abrechnungs_plan.h"
#include "jahreslauf/stapel_eintrag.h"
#include "jahreslauf/stapel_vorgaben.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CAbrechnungsBuchung;
class CBuchungsAbsichten;

// The list of a run: every file the user named (a folder by the files in
// it), read one after another. Each settlement report is read, planned as
// the main dialog would plan it, put in its state and dropped again: the
// list keeps headers and totals only. VAT reports are matched to the
// settlements by period. Sorted by deposit date, the files that are no
// settlement at the end.
class CAbrechnungsStapel {
public:
    // A settlement whose unclear items (VAT treatment unknown, or rows of a
    // kind nobody named, on the clearing account) book more than this in
    // all, as absolute amounts, is left for the main dialog. Below it the
    // few cents of a promotion row or a rounding are booked as a single
    // posting would book them, marked for the bookkeeper as always.
    static constexpr qint64 kUnklarGrenzeCent = 5000;

    CAbrechnungsStapel(const CStapelVorgaben& vorgaben, CAbrechnungsBuchung& register_,
                       CBuchungsAbsichten* absichten);

    // The files the paths name, in order: a folder by each file in it
    // (sorted by name, without its subfolders), a file as it is.
    static QStringList Dateien(const QStringList& pfade);

    // Whether these paths (a folder by its files) are more than one
    // settlement with at most its VAT report: the list, not one import.
    // A folder with one report in it is that report.
    static bool SindMehrere(const QStringList& pfade);

    // Reads the files into the list, replacing it. pruefen, when given, is
    // called with each settlement that the run would post, to check it
    // with the host before anything is posted (it may change its state);
    // fortschritt after each file with its number and the count.
    using Pruefen = std::function<void(CStapelEintrag&, const CAbrechnungsPlan&)>;
    void Einlesen(const QStringList& pfade, const Pruefen& pruefen = {},
                  const std::function<void(int, int)>& fortschritt = {});

    QList<CStapelEintrag>& Eintraege() { return m_arrEintraege; }
    const QList<CStapelEintrag>& Eintraege() const { return m_arrEintraege; }

    // Puts a settlement into its state from its plan: in the books (all,
    // some parts), or a question a single posting would ask first (a part
    // not confirmed, a difference to the payout, unclear items above the
    // limit). Asks the register and the intents as they are now.
    void Einordnen(CStapelEintrag& eintrag, const CAbrechnungsPlan& plan);
    // The same with the row's months kept (CJahresUebersicht::MonateDes of
    // this plan): they go through every line of the settlement and do not
    // change when only the register did.
    void ZustandBestimmen(CStapelEintrag& eintrag, const CAbrechnungsPlan& plan);

private:
    struct Bericht {
        QString m_strPfad;
        QList<QDate> m_arrMonate;
        bool m_bZugeordnet = false;
    };
    void BerichtLesen(const QString& pfad);
    void AbrechnungLesen(const QString& pfad, bool sicherAbrechnung, const Pruefen& pruefen);
    QString PassenderBericht(const QList<int>& monate, const QDate& beginn, const QDate& ende);
    bool ImRegister(CStapelEintrag& eintrag);
    bool OffeneAbsicht(CStapelEintrag& eintrag, const CAbrechnungsPlan& plan);
    void Unklar(CStapelEintrag& eintrag, const CAbrechnungsPlan& plan);
    void Sortieren();

    const CStapelVorgaben& m_vorgaben;
    CAbrechnungsBuchung& m_register;
    CBuchungsAbsichten* m_pAbsichten;
    QList<Bericht> m_arrBerichte;
    QList<CStapelEintrag> m_arrEintraege;
};

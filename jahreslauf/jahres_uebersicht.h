#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct CAbrechnungsPlan;
struct CStapelEintrag;
struct CStapelVorgaben;

// One month of the year: what the plans of its settlements book in it, in
// cents, by kind. Sales and refunds per VAT treatment ("Inland 19 %", "OSS
// FR 20 %"), net and VAT as the host splits each line; the rest gross as
// booked. The payouts count in the month of each settlement's last part,
// the one that books Amazon's payout on the money account.
struct CJahresMonat {
    QDate m_dateMonat; // first day
    QMap<QString, qint64> m_umsatzNetto;
    QMap<QString, qint64> m_umsatzUSt;
    qint64 m_nErstattungenCent = 0;       // refunds of customers, gross (negative)
    qint64 m_nGebuehrenCent = 0;          // Amazon's fees (negative)
    qint64 m_nWerbungCent = 0;            // advertising
    qint64 m_nErstattungenAmazonCent = 0; // Amazon's reimbursements
    qint64 m_nEinbehaltCent = 0;          // reserve held back (negative)
    qint64 m_nFreigabeCent = 0;           // reserve released
    qint64 m_nSonstigesCent = 0; // the clearing account, typed lines, a difference to the payout
    qint64 m_nAuszahlungCent = 0;

    // Sales of every treatment, net and VAT together
    qint64 UmsatzBruttoCent() const;
    // Everything the month books, which over the year adds up to the payouts.
    qint64 SummeCent() const;
    void Addieren(const CJahresMonat& m);
};

// The year at a glance: per month the figures of every settlement read,
// from the same plans the posting books (a settlement posted before, new
// or left with a question alike), and the total.
class CJahresUebersicht {
public:
    QList<CJahresMonat> m_arrMonate; // ascending
    QStringList m_arrBehandlungen;   // every treatment that books something, sorted

    // A settlement's months, from its plan; kept in its row of the list.
    static QList<CJahresMonat> MonateDes(const CAbrechnungsPlan& plan,
                                         const CStapelVorgaben& vorgaben);
    // The months of all settlements of the list (a copy read twice counts once).
    static CJahresUebersicht Aus(const QList<CStapelEintrag>& eintraege);

    CJahresMonat Summe() const;
    // "Monat;Inland 19 % netto;Inland 19 % USt;…;Auszahlungen", a line per
    // month "01.2026;…" and "Summe;…": semicolons, decimal comma, no
    // thousands marks, as a German spreadsheet reads it.
    QString Csv() const;
    // The columns of Csv() after the month, and a month's figures for them.
    QStringList Spalten() const;
    QList<qint64> Werte(const CJahresMonat& monat) const;
};

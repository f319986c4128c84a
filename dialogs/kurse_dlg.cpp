#include "dialogs/kurse_dlg.h"

#include "platform/message_box.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString MonatAnzeige(int monat) {
    return monat == 0
               ? QStringLiteral("ohne Datum")
               : QStringLiteral("%1/%2").arg(monat % 100, 2, 10, QChar(u'0')).arg(monat / 100);
}

QTableWidgetItem* NurLesen(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

CKurseDlg::CKurseDlg(const QString& waehrung, const QList<int>& monate, QWidget* parent)
    : QDialog(parent), m_strOrdner(CKurse::StandardOrdner()) {
    setWindowTitle(QStringLiteral("Kurse"));
    const QString ladeFehler = m_kurse.Laden(m_strOrdner);
    auto* layout = new QVBoxLayout(this);
    auto* erklaerung = new QLabel(
        QStringLiteral("Monatliche Umsatzsteuer-Umrechnungskurse des Bundesministeriums der "
                       "Finanzen (§ 16 Abs. 6 UStG): ein Euro in der Währung, z. B. 0,8500. "
                       "Gespeichert in %1.")
            .arg(m_strOrdner.isEmpty() ? CKurse::kMonatsdatei
                                       : m_strOrdner + u'/' + CKurse::kMonatsdatei));
    erklaerung->setWordWrap(true);
    layout->addWidget(erklaerung);
    m_tabelle = new QTableWidget(0, 4);
    m_tabelle->setHorizontalHeaderLabels({QStringLiteral("Monat"), QStringLiteral("Währung"),
                                          QStringLiteral("Kurs (1 € =)"), QStringLiteral("")});
    m_tabelle->verticalHeader()->hide();
    m_tabelle->horizontalHeader()->setStretchLastSection(true);
    if (monate.isEmpty())
        for (const CKurse::Eintrag& k : m_kurse.Monatskurse())
            ZeileAnhaengen(k.m_strWaehrung, k.m_nMonat, k.m_kurs);
    else
        for (const int monat : monate)
            if (monat != 0) // no month, no monthly rate: the report lacks its dates
                ZeileAnhaengen(waehrung, monat, m_kurse.Monatskurs(waehrung, monat));
    layout->addWidget(m_tabelle, 1);
    m_meldung = new QLabel(ladeFehler);
    m_meldung->setWordWrap(true);
    m_meldung->setVisible(!ladeFehler.isEmpty());
    layout->addWidget(m_meldung);
    auto* knoepfe = new QDialogButtonBox;
    knoepfe->addButton(QStringLiteral("Speichern"), QDialogButtonBox::AcceptRole);
    knoepfe->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(knoepfe, &QDialogButtonBox::accepted, this, [this] {
        if (Speichern())
            accept();
    });
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(knoepfe);
    resize(480, 320);
}

void CKurseDlg::ZeileAnhaengen(const QString& waehrung, int monat,
                               const std::optional<CKurs>& kurs) {
    const int zeile = m_tabelle->rowCount();
    m_tabelle->insertRow(zeile);
    auto* monatItem = NurLesen(MonatAnzeige(monat));
    monatItem->setData(Qt::UserRole, monat);
    m_tabelle->setItem(zeile, SpalteMonat, monatItem);
    m_tabelle->setItem(zeile, SpalteWaehrung, NurLesen(waehrung));
    auto* kursItem = new QTableWidgetItem(kurs ? kurs->Text() : QString());
    kursItem->setData(Qt::UserRole, kurs ? kurs->Text() : QString());
    kursItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_tabelle->setItem(zeile, SpalteKurs, kursItem);
    m_tabelle->setItem(zeile, SpalteQuelle,
                       NurLesen(kurs ? CKurse::kMonatsdatei : QStringLiteral("fehlt")));
}

std::optional<CKurs> CKurseDlg::GetippterKurs(int zeile, QString& fehler) const {
    const QTableWidgetItem* item = m_tabelle->item(zeile, SpalteKurs);
    const QString text = item->text().trimmed();
    if (text.isEmpty() || text == item->data(Qt::UserRole).toString())
        return std::nullopt;
    const std::optional<CKurs> kurs = CKurs::AusText(text, u',');
    if (!kurs)
        fehler = QStringLiteral("Der Kurs '%1' für %2 in %3 ist kein Kurs wie 0,8500 (ein Euro "
                                "in der Währung, mit Dezimalkomma, höchstens sechs "
                                "Nachkommastellen).")
                     .arg(text, m_tabelle->item(zeile, SpalteMonat)->text(),
                          m_tabelle->item(zeile, SpalteWaehrung)->text());
    return kurs;
}

bool CKurseDlg::Speichern() {
    // Every row checked before any is stored: a typo in the last row
    // leaves the file as it was.
    QList<int> zeilen;
    QList<CKurs> kurse;
    for (int zeile = 0; zeile < m_tabelle->rowCount(); ++zeile) {
        QString fehler;
        const std::optional<CKurs> kurs = GetippterKurs(zeile, fehler);
        if (!fehler.isEmpty()) {
            platform::MessageBox(fehler);
            m_tabelle->setCurrentCell(zeile, SpalteKurs);
            return false;
        }
        if (kurs) {
            zeilen << zeile;
            kurse << *kurs;
        }
    }
    if (!zeilen.isEmpty() && m_strOrdner.isEmpty()) {
        platform::MessageBox(QStringLiteral("Saldino findet keinen Datenordner, in dem es die "
                                            "Kurse speichern kann (XDG_DATA_HOME oder HOME)."));
        return false;
    }
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        const int zeile = zeilen[i];
        const QString waehrung = m_tabelle->item(zeile, SpalteWaehrung)->text();
        const int monat = m_tabelle->item(zeile, SpalteMonat)->data(Qt::UserRole).toInt();
        if (const QString fehler =
                m_kurse.MonatskursSpeichern(m_strOrdner, waehrung, monat, kurse[i]);
            !fehler.isEmpty()) {
            platform::MessageBox(fehler);
            return false;
        }
        m_tabelle->item(zeile, SpalteKurs)->setData(Qt::UserRole, kurse[i].Text());
        m_tabelle->item(zeile, SpalteQuelle)->setText(CKurse::kMonatsdatei);
        m_bGeaendert = true;
    }
    return true;
}

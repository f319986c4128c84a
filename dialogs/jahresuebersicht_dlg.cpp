#include "dialogs/jahresuebersicht_dlg.h"

#include "money/cent_betrag.h"
#include "platform/message_box.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Betrag(qint64 cent) {
    return CCentBetrag(cent).Text();
}

QTreeWidget* Tabelle(const CJahresUebersicht& jahr) {
    auto* tree = new QTreeWidget;
    tree->setObjectName(QStringLiteral("Jahresuebersicht"));
    const QStringList spalten = QStringList{QStringLiteral("Monat")} + jahr.Spalten();
    tree->setColumnCount(static_cast<int>(spalten.size()));
    tree->setHeaderLabels(spalten);
    tree->setRootIsDecorated(false);
    tree->setAlternatingRowColors(true);
    auto zeile = [&](const QString& name, const CJahresMonat& m, bool fett) {
        QStringList texte{name};
        for (qint64 wert : jahr.Werte(m))
            texte << Betrag(wert);
        auto* item = new QTreeWidgetItem(tree, texte);
        for (int c = 1; c < texte.size(); ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        if (fett) {
            QFont font = item->font(0);
            font.setBold(true);
            for (int c = 0; c < texte.size(); ++c)
                item->setFont(c, font);
        }
    };
    for (const CJahresMonat& m : jahr.m_arrMonate)
        zeile(m.m_dateMonat.toString(QStringLiteral("MM.yyyy")), m, false);
    zeile(QStringLiteral("Summe"), jahr.Summe(), true);
    for (int c = 0; c < tree->columnCount(); ++c)
        tree->resizeColumnToContents(c);
    return tree;
}

} // namespace

CJahresDiagramm::CJahresDiagramm(const CJahresUebersicht& jahr, QWidget* parent) : QWidget(parent) {
    for (const CJahresMonat& m : jahr.m_arrMonate)
        m_arrMonate << Monat{m.m_dateMonat.toString(QStringLiteral("MM.yy")), m.UmsatzBruttoCent(),
                             -m.m_nGebuehrenCent, m.m_nAuszahlungCent};
    setMinimumHeight(220);
}

QSize CJahresDiagramm::sizeHint() const {
    return {std::max<int>(400, static_cast<int>(m_arrMonate.size()) * 56), 260};
}

void CJahresDiagramm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().color(QPalette::Base));
    if (m_arrMonate.isEmpty())
        return;
    qint64 groesster = 1;
    for (const Monat& m : m_arrMonate)
        groesster = std::max({groesster, m.m_nUmsatz, m.m_nGebuehren, m.m_nAuszahlung});
    const int unten = height() - p.fontMetrics().height() - 8;
    const int oben = p.fontMetrics().height() + 8;
    const double breite = static_cast<double>(width() - 20) / m_arrMonate.size();
    auto hoehe = [&](qint64 cent) {
        return static_cast<double>(std::max<qint64>(cent, 0)) * (unten - oben) / groesster;
    };
    const QColor umsatz(70, 130, 180), gebuehren(205, 92, 92), auszahlung(34, 139, 34);
    QPainterPath linie;
    for (qsizetype i = 0; i < m_arrMonate.size(); ++i) {
        const Monat& m = m_arrMonate[i];
        const double x = 10 + i * breite;
        const double balken = breite * 0.35;
        p.fillRect(QRectF(x + breite * 0.1, unten - hoehe(m.m_nUmsatz), balken, hoehe(m.m_nUmsatz)),
                   umsatz);
        p.fillRect(QRectF(x + breite * 0.1 + balken, unten - hoehe(m.m_nGebuehren), balken,
                          hoehe(m.m_nGebuehren)),
                   gebuehren);
        const QPointF punkt(x + breite / 2, unten - hoehe(m.m_nAuszahlung));
        if (i == 0)
            linie.moveTo(punkt);
        else
            linie.lineTo(punkt);
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRectF(x, unten + 4, breite, p.fontMetrics().height()), Qt::AlignHCenter,
                   m.m_strName);
    }
    p.setPen(QPen(auszahlung, 2));
    p.drawPath(linie);
    // The legend, top left.
    int x = 10;
    for (const auto& [farbe, text] : {std::pair{umsatz, QStringLiteral("Umsätze")},
                                      std::pair{gebuehren, QStringLiteral("Gebühren")},
                                      std::pair{auszahlung, QStringLiteral("Auszahlungen")}}) {
        p.fillRect(QRect(x, 4, 12, 12), farbe);
        p.setPen(palette().color(QPalette::Text));
        p.drawText(x + 16, 4 + p.fontMetrics().ascent(), text);
        x += 24 + p.fontMetrics().horizontalAdvance(text);
    }
}

CJahresuebersichtDlg::CJahresuebersichtDlg(CJahresUebersicht jahr, QWidget* parent)
    : QDialog(parent), m_jahr(std::move(jahr)) {
    setWindowTitle(QStringLiteral("Jahresübersicht"));
    m_tabelle = Tabelle(m_jahr);
    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Close);
    auto* csv =
        knoepfe->addButton(QStringLiteral("Als CSV speichern…"), QDialogButtonBox::ActionRole);
    connect(csv, &QPushButton::clicked, this, &CJahresuebersichtDlg::OnCsvSpeichern);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new CJahresDiagramm(m_jahr));
    layout->addWidget(m_tabelle);
    layout->addWidget(knoepfe);
    resize(1000, 620);
}

bool CJahresuebersichtDlg::CsvSpeichern(const QString& pfad) {
    QSaveFile datei(pfad);
    const QByteArray bytes = m_jahr.Csv().toUtf8();
    if (datei.open(QIODevice::WriteOnly) && datei.write(bytes) == bytes.size() && datei.commit())
        return true;
    platform::MessageBox(QStringLiteral("Die Jahresübersicht lässt sich nicht als '%1' "
                                        "speichern:\n%2")
                             .arg(pfad, datei.errorString()));
    return false;
}

void CJahresuebersichtDlg::OnCsvSpeichern() {
    const QString pfad = QFileDialog::getSaveFileName(
        this, QStringLiteral("Jahresübersicht speichern"), QStringLiteral("jahresuebersicht.csv"),
        QStringLiteral("CSV-Dateien (*.csv)"));
    if (!pfad.isEmpty())
        CsvSpeichern(pfad);
}

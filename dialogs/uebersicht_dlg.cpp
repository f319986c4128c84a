#include "dialogs/uebersicht_dlg.h"

#include "money/ldstring.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Art = CUebersichtsPosten::Art;

QString Betrag(qint64 cent) {
    return CLDString::FormatiereCent(cent);
}

QString Gruppe(Art art) {
    switch (art) {
    case Art::Behandlung:
        return QStringLiteral("Umsätze nach USt-Behandlung");
    case Art::Gebuehr:
        return QStringLiteral("Amazon-Gebühren");
    case Art::GebuehrenKonto:
        return QStringLiteral("Amazon-Gebühren nach Konto");
    case Art::Reserve:
        return QStringLiteral("Einbehalt");
    case Art::Sonstiges:
        return QStringLiteral("Weitere Zeilen");
    case Art::Uebertrag:
        return QStringLiteral("Übertrag");
    case Art::Auszahlung:
        break;
    }
    return QStringLiteral("Auszahlung");
}

// "-100,00 GBP zu 0,8500": what the posten's lines were in the settlement's
// currency and the rates they were converted at (one per month).
QString Original(const CUebersichtsPosten& p) {
    if (!p.ZeigtOriginal())
        return QString();
    QStringList kurse;
    for (const CKurs& kurs : p.m_arrKurse)
        kurse << kurs.Text();
    return QStringLiteral("%1 %2 zu %3")
        .arg(Betrag(p.m_nOriginalCent), p.m_strOriginalWaehrung, kurse.join(QStringLiteral(" / ")));
}

QTreeWidget* Tabelle(const CUebersichtsTeil& teil) {
    // A settlement in euros keeps its five columns; one in another currency
    // shows its originals in a sixth.
    const bool mitOriginal =
        std::any_of(teil.m_arrPosten.cbegin(), teil.m_arrPosten.cend(),
                    [](const CUebersichtsPosten& p) { return p.ZeigtOriginal(); });
    const int spalten = mitOriginal ? 6 : 5;
    auto* tree = new QTreeWidget;
    tree->setColumnCount(spalten);
    QStringList titel = {QStringLiteral("Posten"), QStringLiteral("Konto"), QStringLiteral("Netto"),
                         QStringLiteral("USt"), QStringLiteral("Brutto")};
    if (mitOriginal)
        titel << QStringLiteral("Original");
    tree->setHeaderLabels(titel);
    tree->setRootIsDecorated(false);
    tree->setAlternatingRowColors(true);
    auto zeile = [tree, spalten](const QStringList& texte, bool fett) {
        auto* item = new QTreeWidgetItem(tree, texte);
        for (int c = 2; c < spalten; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        if (fett) {
            QFont font = item->font(0);
            font.setBold(true);
            item->setFont(0, font);
        }
    };
    for (Art art : {Art::Behandlung, Art::Gebuehr, Art::GebuehrenKonto, Art::Reserve,
                    Art::Sonstiges, Art::Uebertrag}) {
        bool ueberschrift = false;
        for (const CUebersichtsPosten& p : teil.m_arrPosten) {
            if (p.m_art != art)
                continue;
            if (!std::exchange(ueberschrift, true))
                zeile({Gruppe(art)}, true);
            const bool mitUSt = art == Art::Behandlung || art == Art::GebuehrenKonto;
            QStringList texte = {QStringLiteral("  ") + p.m_strBezeichnung, p.m_strKonto,
                                 mitUSt ? Betrag(p.m_nNettoCent) : QString(),
                                 mitUSt ? Betrag(p.m_nUStCent) : QString(),
                                 Betrag(p.m_nBruttoCent)};
            if (mitOriginal)
                texte << Original(p);
            zeile(texte, false);
        }
    }
    zeile({QStringLiteral("Auszahlung"), QString(), QString(), QString(),
           Betrag(teil.m_nAuszahlungCent)},
          true);
    for (int c = 0; c < spalten; ++c)
        tree->resizeColumnToContents(c);
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    return tree;
}

} // namespace

CUebersichtsDiagramm::CUebersichtsDiagramm(const CUebersichtsTeil& teil, QWidget* parent)
    : QWidget(parent) {
    // The fees per account are the fee categories once more.
    for (const CUebersichtsPosten& p : teil.m_arrPosten)
        if (p.m_nBruttoCent != 0 && p.m_art != Art::GebuehrenKonto)
            m_arrBalken.append({p.m_strBezeichnung, p.m_nBruttoCent, false});
    m_arrBalken.append({QStringLiteral("Auszahlung"), teil.m_nAuszahlungCent, true});
    setMinimumHeight(sizeHint().height());
}

QSize CUebersichtsDiagramm::sizeHint() const {
    return QSize(560, static_cast<int>(m_arrBalken.size()) * (fontMetrics().height() + 6) + 8);
}

void CUebersichtsDiagramm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const int zeile = fontMetrics().height() + 6;
    int textBreite = 0;
    for (const Balken& b : m_arrBalken)
        textBreite = std::max(textBreite, fontMetrics().horizontalAdvance(b.m_strText));
    textBreite = std::min(textBreite + 12, width() / 3);
    qint64 plus = 0, minus = 0;
    for (const Balken& b : m_arrBalken) {
        plus = std::max(plus, b.m_nCent);
        minus = std::max(minus, -b.m_nCent);
    }
    const int flaeche = std::max(width() - textBreite - 8, 1);
    const double gesamt = static_cast<double>(std::max<qint64>(plus + minus, 1));
    const int null = textBreite + static_cast<int>(flaeche * (static_cast<double>(minus) / gesamt));
    int y = 4;
    for (const Balken& b : m_arrBalken) {
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRect(4, y, textBreite - 8, zeile), Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(b.m_strText, Qt::ElideRight, textBreite - 8));
        const int laenge =
            static_cast<int>(flaeche * (static_cast<double>(std::llabs(b.m_nCent)) / gesamt));
        const QRect balken = b.m_nCent >= 0 ? QRect(null, y + 3, laenge, zeile - 6)
                                            : QRect(null - laenge, y + 3, laenge, zeile - 6);
        const QColor farbe = b.m_bAuszahlung  ? QColor(40, 90, 160)
                             : b.m_nCent >= 0 ? QColor(70, 150, 90)
                                              : QColor(190, 80, 60);
        painter.fillRect(balken, farbe);
        y += zeile;
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(null, 2, null, y);
}

CUebersichtDlg::CUebersichtDlg(const CAbrechnungsUebersicht& uebersicht, const QString& titel,
                               QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(titel);
    auto* layout = new QVBoxLayout(this);
    if (uebersicht.m_arrMonate.isEmpty()) {
        layout->addWidget(Seite(uebersicht.m_gesamt, &m_treeGesamt));
    } else {
        auto* seiten = new QTabWidget;
        seiten->addTab(Seite(uebersicht.m_gesamt, &m_treeGesamt), QStringLiteral("Gesamt"));
        for (const CUebersichtsTeil& monat : uebersicht.m_arrMonate)
            seiten->addTab(Seite(monat, nullptr),
                           monat.m_dateMonat.toString(QStringLiteral("MM.yyyy")));
        layout->addWidget(seiten);
    }
    auto* knoepfe = new QDialogButtonBox;
    knoepfe->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(knoepfe);
    // The column of the originals needs room of its own.
    const bool mitOriginal = std::any_of(
        uebersicht.m_gesamt.m_arrPosten.cbegin(), uebersicht.m_gesamt.m_arrPosten.cend(),
        [](const CUebersichtsPosten& p) { return p.ZeigtOriginal(); });
    resize(mitOriginal ? 880 : 680, 560);
}

QWidget* CUebersichtDlg::Seite(const CUebersichtsTeil& teil, QTreeWidget** tabelle) {
    auto* seite = new QWidget;
    auto* layout = new QVBoxLayout(seite);
    QTreeWidget* tree = Tabelle(teil);
    if (tabelle)
        *tabelle = tree;
    layout->addWidget(tree, 1);
    auto* unklar = new QLabel(
        teil.m_nUnklar == 0
            ? QStringLiteral("Alle Artikel haben eine eindeutige umsatzsteuerliche Behandlung.")
            : QStringLiteral(
                  "Unklare Artikel: %1 (in der Liste mit \"?\" markiert, wie Inland 19 % gebucht)")
                  .arg(teil.m_nUnklar));
    unklar->setObjectName(QStringLiteral("unklar"));
    layout->addWidget(unklar);
    layout->addWidget(new CUebersichtsDiagramm(teil));
    return seite;
}

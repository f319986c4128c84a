#include "dialogs/abrechnungen_dlg.h"

#include "dialogs/jahresuebersicht_dlg.h"
#include "jahreslauf/jahres_uebersicht.h"
#include "jahreslauf/stapel_lauf.h"
#include "money/cent_betrag.h"
#include "platform/message_box.h"
#include "settlement/abrechnungs_buchung.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

namespace {

enum Spalte { kId, kZeitraum, kMarktplatz, kAuszahlung, kZeilen, kUStBericht, kZustand, kSpalten };

QStringList Zellen(const CStapelEintrag& e) {
    QStringList z(kSpalten);
    const bool abrechnung =
        !e.m_strAbrechnungsId.isEmpty() && e.m_zustand != CStapelEintrag::Zustand::Doppelt;
    z[kId] =
        e.m_strAbrechnungsId.isEmpty() ? QFileInfo(e.m_strDatei).fileName() : e.m_strAbrechnungsId;
    if (abrechnung) {
        z[kZeitraum] = e.Zeitraum();
        z[kMarktplatz] = e.m_strMarktplatz;
        z[kAuszahlung] = CCentBetrag(e.m_nAuszahlungCent).Text();
        z[kZeilen] = QString::number(e.m_nZeilen);
        z[kUStBericht] =
            e.m_strUStBericht.isEmpty() ? QStringLiteral("nein") : QStringLiteral("ja");
    }
    z[kZustand] = QString(e.ZustandText()).replace(u'\n', u' ');
    return z;
}

} // namespace

CAbrechnungenDlg::CAbrechnungenDlg(HostDocument& document, HostBookingInterface& booking,
                                   CAbrechnungsBuchung& register_, CBuchungsAbsichten& absichten,
                                   QString settingsPath, const QStringList& belegkreise,
                                   QWidget* parent)
    : QDialog(parent), m_document(document), m_booking(booking), m_register(register_),
      m_absichten(absichten), m_strSettingsPath(std::move(settingsPath)),
      m_vorgaben(CStapelVorgaben::Aus(m_strSettingsPath, QString())),
      m_stapel(m_vorgaben, m_register, &m_absichten) {
    setWindowTitle(QStringLiteral("Abrechnungen"));
    m_liste = new QTreeWidget;
    m_liste->setObjectName(QStringLiteral("Abrechnungen"));
    m_liste->setColumnCount(kSpalten);
    m_liste->setHeaderLabels({QStringLiteral("Abrechnung"), QStringLiteral("Zeitraum"),
                              QStringLiteral("Marktplatz"), QStringLiteral("Auszahlung"),
                              QStringLiteral("Zeilen"), QStringLiteral("USt-Bericht"),
                              QStringLiteral("Zustand")});
    m_liste->setRootIsDecorated(false);
    m_liste->setAlternatingRowColors(true);
    m_liste->setUniformRowHeights(true);
    connect(m_liste, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OnDoppelklick(m_liste->indexOfTopLevelItem(item)); });

    m_comboBelegkreis = new QComboBox;
    m_comboBelegkreis->setObjectName(QStringLiteral("Belegkreis"));
    m_comboBelegkreis->addItem(QString());
    m_comboBelegkreis->addItems(belegkreise);
    m_btnAlleBuchen = new QPushButton(QStringLiteral("Alle neuen buchen"));
    m_btnJahresuebersicht = new QPushButton(QStringLiteral("Jahresübersicht…"));
    auto* schliessen = new QPushButton(QStringLiteral("Schließen"));
    for (QPushButton* b : {m_btnAlleBuchen, m_btnJahresuebersicht, schliessen})
        b->setAutoDefault(false);
    connect(m_btnAlleBuchen, &QPushButton::clicked, this, &CAbrechnungenDlg::OnAlleNeuenBuchen);
    connect(m_btnJahresuebersicht, &QPushButton::clicked, this,
            &CAbrechnungenDlg::OnJahresuebersicht);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::reject);

    auto* knoepfe = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Belegkreis:"));
    label->setBuddy(m_comboBelegkreis);
    knoepfe->addWidget(label);
    knoepfe->addWidget(m_comboBelegkreis);
    knoepfe->addStretch();
    knoepfe->addWidget(m_btnAlleBuchen);
    knoepfe->addWidget(m_btnJahresuebersicht);
    knoepfe->addWidget(schliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_liste);
    layout->addLayout(knoepfe);
    resize(1000, 480);
}

CAbrechnungenDlg::~CAbrechnungenDlg() = default;

void CAbrechnungenDlg::Einlesen(const QStringList& pfade) {
    m_arrPfade = pfade;
    LesenMitFortschritt({}, QStringLiteral("gelesen"));
}

CStapelVorgaben CAbrechnungenDlg::Vorgaben() const {
    CStapelVorgaben v = m_vorgaben;
    v.m_strBelegkreis = m_comboBelegkreis->currentText().trimmed().isEmpty()
                            ? QString()
                            : m_comboBelegkreis->currentText();
    return v;
}

// Reading a year takes seconds: the window stays drawn, and the user sees how far it is.
void CAbrechnungenDlg::LesenMitFortschritt(const CAbrechnungsStapel::Pruefen& pruefen,
                                           const QString& was) {
    QProgressDialog fortschritt(QStringLiteral("Die Abrechnungen werden %1 …").arg(was), QString(),
                                0, 0, this);
    fortschritt.setWindowModality(Qt::WindowModal);
    fortschritt.setMinimumDuration(0);
    fortschritt.show();
    ImHintergrund(fortschritt, [&] {
        m_stapel.Einlesen(m_arrPfade, pruefen, [&](int nr, int von) {
            QMetaObject::invokeMethod(
                &fortschritt,
                [&fortschritt, nr, von, was] {
                    fortschritt.setMaximum(von);
                    fortschritt.setValue(nr);
                    fortschritt.setLabelText(
                        QStringLiteral("Datei %1 von %2 wird %3 …").arg(nr).arg(von).arg(was));
                },
                Qt::QueuedConnection);
        });
    });
    Fuellen();
}

// The work runs on a thread of its own while this one keeps the event loop:
// the host's calls block until it answers, and a settlement of 40,000 rows
// takes a while to read. The list and the stack are not touched here until
// the work is done; what it reports arrives queued. A timer draws the
// progress dialog at least every 50 ms, which the benchmark measures.
void CAbrechnungenDlg::ImHintergrund(QProgressDialog& fortschritt,
                                     const std::function<void()>& arbeit) {
    QEventLoop schleife;
    QTimer zeichnen;
    connect(&zeichnen, &QTimer::timeout, &fortschritt, [&fortschritt] { fortschritt.update(); });
    zeichnen.start(50);
    std::thread arbeiter([&] {
        arbeit();
        QMetaObject::invokeMethod(&schleife, &QEventLoop::quit, Qt::QueuedConnection);
    });
    schleife.exec();
    arbeiter.join();
}

void CAbrechnungenDlg::Fuellen() {
    m_liste->clear();
    for (const CStapelEintrag& e : m_stapel.Eintraege()) {
        auto* item = new QTreeWidgetItem(m_liste, Zellen(e));
        for (int c : {kAuszahlung, kZeilen})
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(kZustand, e.ZustandText());
    }
    for (int c = 0; c < kZustand; ++c)
        m_liste->resizeColumnToContents(c);
    bool offen = false;
    for (const CStapelEintrag& e : m_stapel.Eintraege())
        offen = offen || e.Offen();
    m_btnAlleBuchen->setEnabled(offen);
}

// The checks first, for every settlement, then the postings in order, both
// on a worker thread (ImHintergrund). "Abbrechen" is looked at between two
// settlements and stops the run after the settlement being posted.
void CAbrechnungenDlg::OnAlleNeuenBuchen() {
    m_vorgaben = Vorgaben();
    CStapelLauf lauf(m_document, m_booking, m_stapel, m_vorgaben, m_register, &m_absichten);
    LesenMitFortschritt(lauf.Pruefer(), QStringLiteral("geprüft"));
    QProgressDialog fortschritt(QString(), QStringLiteral("Abbrechen"), 0, 0, this);
    fortschritt.setWindowTitle(QStringLiteral("Alle neuen buchen"));
    fortschritt.setWindowModality(Qt::WindowModal);
    fortschritt.setMinimumDuration(0);
    fortschritt.setAutoReset(false);
    fortschritt.setAutoClose(false);
    fortschritt.show();
    std::atomic<bool> abgebrochen = false;
    connect(&fortschritt, &QProgressDialog::canceled, this, [&] { abgebrochen = true; });
    m_fortschritt = &fortschritt;
    CStapelLauf::Ende ende = CStapelLauf::Ende::Fertig;
    ImHintergrund(fortschritt, [&] {
        ende = lauf.Buchen(
            [&](int nr, int von, const CStapelEintrag& e) {
                const QString text =
                    QStringLiteral("Abrechnung %1 von %2: %3, %4")
                        .arg(nr)
                        .arg(von)
                        .arg(e.m_strAbrechnungsId,
                             e.m_nTeile == 1 ? QStringLiteral("1 Teil")
                                             : QStringLiteral("%1 Teile").arg(e.m_nTeile));
                QMetaObject::invokeMethod(
                    this,
                    [this, &fortschritt, nr, von, text] {
                        fortschritt.setMaximum(von);
                        fortschritt.setValue(nr - 1);
                        fortschritt.setLabelText(text);
                        Q_EMIT FortschrittGezeigt(text);
                    },
                    Qt::QueuedConnection);
            },
            [&] { return abgebrochen.load(); });
    });
    m_fortschritt = nullptr;
    fortschritt.close();
    Fuellen();
    if (ende == CStapelLauf::Ende::Angehalten)
        platform::MessageBox(QStringLiteral("Das Buchen wurde angehalten; die Abrechnungen davor "
                                            "sind gebucht.\n\n%1")
                                 .arg(lauf.Meldung()));
}

void CAbrechnungenDlg::OnDoppelklick(int zeile) {
    if (zeile < 0 || zeile >= m_stapel.Eintraege().size())
        return;
    const CStapelEintrag& e = m_stapel.Eintraege()[zeile];
    if (e.m_zustand != CStapelEintrag::Zustand::Rueckfrage)
        return;
    m_arrGewaehlt = QStringList{e.m_strDatei};
    if (!e.m_strUStBericht.isEmpty())
        m_arrGewaehlt << e.m_strUStBericht;
    accept();
}

void CAbrechnungenDlg::OnJahresuebersicht() {
    CJahresuebersichtDlg(CJahresUebersicht::Aus(m_stapel.Eintraege()), this).exec();
}

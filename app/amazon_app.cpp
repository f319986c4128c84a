#include "app/amazon_app.h"

#include "app/entwurf_keeper.h"
#include "app/zweiter_start.h"
#include "dialogs/amazon_dlg.h"
#include "platform/host_bus.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/program_path.h"
#include "platform/single_instance.h"
#include "platform/widgets/qt_message_presenter.h"
#include "resources/resource_ids.h"
#include "resources/string_table.h"
#include "settlement/gebuchte_abrechnungen.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

CAmazonApp::CAmazonApp(int& argc, char** argv) : QApplication(argc, argv) {}

int CAmazonApp::InitInstance() {
    platform::InstallWidgetPlatform();
    return StartUp();
}

int CAmazonApp::StartUp() {
    LoadGermanTranslations();
    // Dates, numbers and sorting as a German desktop shows them.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ProgramPath().ShowPendingWarning();

    // The session bus stands where the automation libraries stood: without
    // it the module can never reach its host.
    if (!platform::IsAutomationBusAvailable()) {
        platform::MessageBox(res::LoadString(res::IDS_OLE_INIT_FAILED));
        return kExitNoBus;
    }
    setOrganizationName(QStringLiteral("quendel"));
    setApplicationName(QString::fromUtf16(platform::kApplicationName));

    CAmazonDlg dlg;
    // One Saldino per user, decided before the host is asked and before the
    // draft is offered: a second one would offer (and might delete) the
    // first one's draft, and could post the same list again.
    platform::SingleInstance instanz(platform::DefaultBus());
    const platform::SingleInstance::Claim anspruch = instanz.ClaimName();
    switch (anspruch) {
    case platform::SingleInstance::Claim::AnotherRunning:
        if (!instanz.AskOwnerToActivate(AbsolutePaths(ReportFileArguments())))
            qWarning("Saldino läuft bereits, antwortet aber gerade nicht.");
        return kExitClosed;
    case platform::SingleInstance::Claim::Unavailable:
    case platform::SingleInstance::Claim::First:
        break;
    }
    // Held by every Saldino, so that one whose bus refused the name still
    // finds the other (and the other finds it).
    platform::InstanceLock sperre(platform::InstanceLock::DefaultPath());
    switch (sperre.TryLock()) {
    case platform::InstanceLock::Result::HeldByOther:
        platform::MessageBox(QStringLiteral("Saldino läuft bereits. Ein zweites Saldino wird "
                                            "nicht gestartet, damit nicht beide dieselben "
                                            "Verkäufe buchen.\n\nSperrdatei: %1")
                                 .arg(sperre.Path()));
        return kExitClosed;
    case platform::InstanceLock::Result::Unavailable:
        // A bus that will not hand out names still reaches the host.
        if (anspruch == platform::SingleInstance::Claim::Unavailable)
            qWarning("Saldino kann nicht prüfen, ob es schon läuft.");
        break;
    case platform::InstanceLock::Result::Taken:
        break;
    }
    // Earlier versions kept the register of posted settlements elsewhere; it
    // is taken over before anything can ask it (and tried again next start
    // when that fails: the old file stays until then).
    CGebuchteAbrechnungen::Uebernehmen(CGebuchteAbrechnungen::FruehererPfad(),
                                       CGebuchteAbrechnungen::StandardPfad());
    auto* zweiterStart = new CZweiterStart(dlg);
    QObject::connect(&instanz, &platform::SingleInstance::ActivationRequested, zweiterStart,
                     &CZweiterStart::OnAnfrage);

    if (dlg.OnInitDialog() == CAmazonDlg::InitResult::HostNotRunning)
        return kExitHostNotRunning;
    // Unposted work of the last session is offered once the host check has
    // passed; from then on every change is kept until it is posted.
    CEntwurfKeeper entwurf(dlg, CEntwurfKeeper::DefaultPath());
    entwurf.OfferRestore();
    entwurf.Start();
    // "saldino FILE [VATREPORT]" imports a settlement report (with Amazon's
    // VAT report) once the dialog is up, after the draft was offered: a
    // restored list is only replaced on a Yes.
    if (const QStringList files = ReportFileArguments(); !files.isEmpty())
        dlg.SetStartAbrechnung(files);
    dlg.DoModal();
    return kExitClosed;
}

// The first argument that is not an option (Qt's own have been taken out by
// now); the command line has no options of its own.
QStringList CAmazonApp::ReportFileArguments() {
    const QStringList arguments = QCoreApplication::arguments();
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments[i].startsWith(u'-'))
            files << arguments[i];
    return files;
}

// The owner of the name runs in another folder: it gets the files' full
// paths. The bus method takes one text, so they go one a line (CZweiterStart
// splits them again).
QString CAmazonApp::AbsolutePaths(const QStringList& files) {
    QStringList paths;
    for (const QString& file : files)
        paths << QFileInfo(file).absoluteFilePath();
    return paths.join(u'\n');
}

// Standard buttons ("Ja", "Nein", "Abbrechen") and Qt's own texts in German,
// whatever language the desktop speaks: everything the user sees is German.
// Loaded once per process, however often the start-up runs.
void CAmazonApp::LoadGermanTranslations() {
    static QTranslator* translator = nullptr;
    if (translator)
        return;
    translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_de"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
}

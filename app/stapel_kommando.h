#pragma once

#include <QStringList>

// "saldino --alle-buchen [--belegkreis KREIS] DATEI|ORDNER …": the run over
// many settlements without a window. The same list, checks, poster and host
// as the dialog "Abrechnungen"; one German line per settlement on standard
// output and a summary; never asks. "saldino --jahresuebersicht DATEI|ORDNER
// …" prints the year overview of the same list as CSV.
class CStapelKommando {
public:
    enum ExitCode {
        kNichtsOffen = 0,     // nothing left to post
        kLiegengeblieben = 1, // a settlement was left: a question, an error, a stopped run
        kFalscherAufruf = 2,  // bad arguments
    };

    // Whether the command line asks for a run without a window.
    static bool IstAufruf(int argc, char** argv);
    // The run; arguments as QCoreApplication::arguments() gives them.
    static int Ausfuehren(const QStringList& arguments);
};

#include "resources/dialog_templates.h"

#include "resources/icons.h"
#include "resources/resource_ids.h"

namespace res {
namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::kStaticId;
using enum platform::ControlKind;

constexpr unsigned kRight = platform::kRightAligned;
constexpr unsigned kOutput = platform::kReadOnly | platform::kRightAligned | platform::kNoTabStop;

const ControlTemplate kAboutControls[] = {
    {kStaticId, Icon, u":/saldino/131.png", 14, 14, 20, 20, platform::kStyleNone},
    {kStaticId, Static, u"Amazon® Saldino, Version 1.0.01", 42, 14, 152, 8, platform::kNoPrefix},
    {IDOK, DefaultButton, u"OK", 144, 42, 50, 14, platform::kStyleNone},
};

// Template order is tab order for the controls that take the focus.
const ControlTemplate kSaldinoControls[] = {
    {IDC_USTID, CheckBox, u"Ich habe eine USt.-Id", 10, 15, 85, 10, 0},
    {IDC_UST_LUXEMBURG, Edit, u"", 96, 13, 29, 14, kRight},
    {IDC_GEGENKONTO, Edit, u"", 270, 13, 36, 14, kRight},
    {IDC_POWERSELLER, CheckBox, u"Ich bin Powerseller", 10, 32, 76, 10, 0},
    {IDC_FESTE_GEBUEHR, Edit, u"", 96, 30, 29, 14, kRight},
    {IDC_UEBERWIESEN, Edit, u"", 10, 58, 36, 14, kRight},
    {IDC_TIPP, PushButton, u"Tipp!", 168, 58, 28, 14, 0},
    {IDC_EINSTELLUNGEN, PushButton, u"Einstellungen", 325, 58, 96, 14, 0},
    {IDC_EINSTELLUNGEN_ZURUECKSETZEN, PushButton, u"Einstellungen zurücksetzen", 325, 76, 96, 14,
     0},
    {IDC_ABRECHNUNG_EINLESEN, PushButton, u"Abrechnung einlesen…", 325, 94, 96, 14, 0},
    {IDC_BUCHUNGSDATUM, DatePicker, u"", 10, 152, 57, 12, 0},
    {IDC_BELEGKREIS, DropDownList, u"", 71, 152, 77, 72, platform::kSorted | platform::kVScroll},
    {IDC_HAUPTBUCHUNGSTEXT, Edit, u"", 152, 152, 227, 12, 0},
    {IDC_GELDKONTO, Edit, u"", 384, 152, 36, 12, kRight},
    {IDC_LISTE, ListView, u"", 7, 190, 414, 110,
     platform::kSingleSelection | platform::kShowSelectionAlways},
    {IDC_NEUER_VERKAUF, PushButton, u"Neuer Verkauf", 7, 306, 54, 14, 0},
    {IDC_VERKAUF_AENDERN, PushButton, u"Verkauf ändern", 65, 306, 56, 14, platform::kDisabled},
    {IDC_VERKAUF_LOESCHEN, PushButton, u"Verkauf löschen", 125, 306, 60, 14, platform::kDisabled},
    {IDC_BUCHEN, PushButton,
     u"Splittbuchung in den Buchungsstapel des Buchhaltungsprogramms einstellen", 7, 354, 414, 14,
     platform::kDisabled},
    // The About box is otherwise reachable only through the window menu,
    // which few users look for; a small button beside the hint line.
    {IDC_INFO, PushButton, u"Info…", 377, 335, 44, 14, 0},
    // Beside "Abrechnung einlesen…"; last in the tab order, so that the
    // keyboard's way through the fields stays as it was.
    {IDC_UEBERSICHT, PushButton, u"Übersicht…", 270, 94, 50, 14, 0},
    // Beside the payout, for a settlement in another currency only; after
    // the others in the tab order for the same reason.
    {IDC_GUTGESCHRIEBEN, Edit, u"", 284, 58, 36, 14, kRight | platform::kDisabled},
    {IDC_KURSE, PushButton, u"Kurse…", 270, 76, 50, 14, 0},
    {kStaticId, Static, u"Gutgeschrieben (EUR)", 204, 60, 78, 8, 0, IDC_GUTGESCHRIEBEN},
    {IDC_SUMME_FESTE_GEBUEHREN, Edit, u"", 10, 94, 36, 14, kOutput},
    {IDC_SUMME_SUMMEN, Edit, u"", 10, 76, 36, 14, kOutput},
    {IDC_RESTBETRAG, Edit, u"", 10, 123, 36, 14, kOutput},
    {kStaticId, Static, u"Verkäufe:", 10, 176, 32, 8, 0, IDC_LISTE},
    {kStaticId, Static, u"% USt. Luxemburg", 130, 15, 62, 8, 0, IDC_UST_LUXEMBURG},
    {kStaticId, Static, u"Geldkonto:", 385, 143, 36, 8, 0, IDC_GELDKONTO},
    {kStaticId, Static, u"Von Amazon® überwiesener Betrag", 50, 60, 116, 8, 0, IDC_UEBERWIESEN},
    // 190 wide instead of 182: the platform's dialog font needs a little more
    // room than the Windows one for this text.
    {kStaticId, Static, u"Abzüglich Summe der Summen in unten angezeigter Liste", 50, 78, 190, 8, 0,
     IDC_SUMME_SUMMEN},
    {kStaticId, Static,
     u"Restbetrag (muss nach Einstellung aller Verkäufe 0,00 sein, um die Buchung erzeugen zu "
     u"können).",
     50, 124, 315, 8, 0, IDC_RESTBETRAG},
    {kStaticId, Static, u"Gegenkontonr. Amazongebühren", 311, 14, 107, 8, 0, IDC_GEGENKONTO},
    {kStaticId, Static, u"Feste Gebühr pro Verkauf (netto, ohne USt. Luxemburg)", 130, 32, 182, 8,
     0, IDC_FESTE_GEBUEHR},
    {kStaticId, Static, u"Hauptbuchungstext:", 153, 143, 67, 8, 0, IDC_HAUPTBUCHUNGSTEXT},
    {kStaticId, Static, u"Buchungsdatum:", 11, 143, 54, 8, 0, IDC_BUCHUNGSDATUM},
    {kStaticId, Static, u"Abzüglich 'Feste Gebühr pro Verkauf' aller Verkäufe", 50, 96, 164, 8, 0,
     IDC_SUMME_FESTE_GEBUEHREN},
    {kStaticId, GroupBox, u"", 7, 7, 414, 44, 0},
    {IDC_SUMME_GEBUEHREN, Edit, u"", 270, 305, 36, 14, kOutput},
    {kStaticId, Static, u"Summe aller Amazongebühren", 310, 307, 97, 8, 0, IDC_SUMME_GEBUEHREN},
    {kStaticId, Static, u"--------------", 10, 111, 38, 8, 0},
    {kStaticId, Static,
     u"Die untere Schaltfläche wird erst aktiv, wenn die obere Anzeige 'Restbetrag' = 0,00 ist. "
     u"Dann ist Soll gleich Haben.",
     7, 339, 366, 8, 0},
    {kStaticId, Static, u"Belegkreis:", 72, 143, 36, 8, 0, IDC_BELEGKREIS},
};

const ControlTemplate kVerkaufControls[] = {
    {kStaticId, GroupBox, u"", 4, 7, 309, 94, 0},
    {kStaticId, Static, u"Vorauswahl Produktkategorie:", 7, 14, 120, 8, 0, IDC_VK_KATEGORIE},
    {IDC_VK_KATEGORIE, DropDownList, u"", 7, 24, 302, 161, platform::kVScroll},
    {IDC_VK_ABSCHLUSSGEBUEHR, Edit, u"", 7, 40, 40, 14, kRight},
    {kStaticId, Static, u"Variable Abschlussgebühr (netto*)", 51, 42, 124, 8, 0,
     IDC_VK_ABSCHLUSSGEBUEHR},
    {IDC_VK_OHNE_ABSCHLUSSGEBUEHR, CheckBox, u"Ohne Variable Abschlussgebühr", 179, 42, 113, 10, 0},
    {IDC_VK_PROVISION, Edit, u"", 7, 61, 40, 14, kRight},
    {kStaticId, Static, u"% Provision Amazon (netto*)", 51, 63, 124, 8, 0, IDC_VK_PROVISION},
    {kStaticId, Static, u"*netto heißt: Ohne USt. Luxemburg", 179, 63, 130, 8, 0},
    {IDC_VK_VERSANDKOSTEN, Edit, u"", 7, 81, 40, 14, kRight},
    {kStaticId, Static, u"Versandkosten von Amazon erstattet (in Deutschland Brutto)", 51, 83, 258,
     8, 0, IDC_VK_VERSANDKOSTEN},
    {IDC_VK_VERKAUFSPREIS, Edit, u"", 7, 114, 40, 14, kRight},
    {kStaticId, Static, u"Bruttoverkaufspreis (ohne Versandkosten)", 51, 116, 200, 8, 0,
     IDC_VK_VERKAUFSPREIS},
    {kStaticId, Static, u"Buchungstext:", 8, 131, 100, 8, 0, IDC_VK_BUCHUNGSTEXT},
    {IDC_VK_BUCHUNGSTEXT, Edit, u"", 7, 140, 236, 14, 0},
    {kStaticId, Static, u"Erlöskonto/Debitor", 250, 128, 62, 8, 0, IDC_VK_KONTO},
    {IDC_VK_KONTO, Edit, u"", 249, 140, 60, 14, kRight},
    {kStaticId, Static,
     u"Durch identischen Buchungstext lassen sich Einzelproduktverkäufe einem Verkauf zuordnen "
     u"(Wenn also ein Kunde mehrere Artikel bestellt hat).",
     7, 161, 306, 23, platform::kMultiline},
    {kStaticId, Static,
     u"Ist auch das Erlöskonto bzw. der Debitor identisch, werden die entsprechenden "
     u"untereinanderstehenden Artikel mit identischem Buchungstext summiert gebucht.",
     7, 185, 306, 20, platform::kMultiline},
    {IDC_VK_BRUTTO, Edit, u"", 7, 213, 40, 14, kOutput},
    {kStaticId, Static, u"Bruttoverkaufspreis (inklusive Versandkosten)", 51, 215, 200, 8, 0,
     IDC_VK_BRUTTO},
    {IDC_VK_GEBUEHREN, Edit, u"", 7, 231, 40, 14, kOutput},
    {kStaticId, Static, u"Abzüglich Summe der Gebühren", 51, 234, 200, 8, 0, IDC_VK_GEBUEHREN},
    {IDC_VK_SUMME, Edit, u"", 7, 249, 40, 14, kOutput},
    {kStaticId, Static, u"Summe", 51, 251, 100, 8, 0, IDC_VK_SUMME},
    {IDCANCEL, PushButton, u"Abbrechen", 206, 258, 50, 14, 0},
    {IDOK, DefaultButton, u"OK", 260, 258, 50, 14, 0},
};

} // namespace

const platform::DialogTemplate& AboutBoxTemplate() {
    EnsureResourcesLoaded(); // the icon control names a compiled-in resource
    static const platform::DialogTemplate t{
        IDD_ABOUTBOX, u"Info über Saldino", u"MS Shell Dlg", 8, 201, 63, kAboutControls};
    return t;
}

const platform::DialogTemplate& SaldinoDialogTemplate() {
    static const platform::DialogTemplate t{
        IDD_SALDINO_DIALOG, u"Saldino für Amazon® Marketplace", u"MS Shell Dlg", 8, 428, 375,
        kSaldinoControls};
    return t;
}

const platform::DialogTemplate& VerkaufTemplate() {
    static const platform::DialogTemplate t{
        IDD_VERKAUF,     u"Eingabe Einzelproduktverkauf", u"MS Shell Dlg", 8, 320, 279,
        kVerkaufControls};
    return t;
}

} // namespace res

#pragma once

// Resource and control ids, shared by the templates, the dialogs and the tests.
namespace res {

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_SALDINO_DIALOG = 102;
inline constexpr int IDD_VERKAUF = 138;
inline constexpr int IDR_MAINFRAME = 131; // application icon

inline constexpr int IDS_OLE_INIT_FAILED = 100;
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDS_TIPP = 102;        // the "Tipp!" button's hint
inline constexpr int IDM_ABOUTBOX = 0x0010; // system-menu command

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Main dialog.
inline constexpr int IDC_BUCHEN = 1002;
inline constexpr int IDC_USTID = 1003;
inline constexpr int IDC_UST_LUXEMBURG = 1004;
inline constexpr int IDC_GELDKONTO = 1005;
inline constexpr int IDC_LISTE = 1006;
inline constexpr int IDC_NEUER_VERKAUF = 1007;
inline constexpr int IDC_VERKAUF_AENDERN = 1008;
inline constexpr int IDC_VERKAUF_LOESCHEN = 1009;
inline constexpr int IDC_UEBERWIESEN = 1010;
inline constexpr int IDC_SUMME_SUMMEN = 1011;
inline constexpr int IDC_RESTBETRAG = 1012;
inline constexpr int IDC_GEGENKONTO = 1013;
inline constexpr int IDC_POWERSELLER = 1014;
inline constexpr int IDC_FESTE_GEBUEHR = 1015;
inline constexpr int IDC_SUMME_FESTE_GEBUEHREN = 1016;
inline constexpr int IDC_EINSTELLUNGEN = 1017;
inline constexpr int IDC_EINSTELLUNGEN_ZURUECKSETZEN = 1018;
inline constexpr int IDC_SUMME_GEBUEHREN = 1019;
inline constexpr int IDC_HAUPTBUCHUNGSTEXT = 1025;
inline constexpr int IDC_BUCHUNGSDATUM = 1026;
inline constexpr int IDC_TIPP = 1031;
inline constexpr int IDC_BELEGKREIS = 1032;
inline constexpr int IDC_ABRECHNUNG_EINLESEN = 1040;
inline constexpr int IDC_INFO = 1041;       // "Info…": the About box, besides the window menu
inline constexpr int IDC_UEBERSICHT = 1042; // "Übersicht…": the settlement at a glance
// A settlement in another currency: the euros the bank credited, and the
// monthly rates it is converted at.
inline constexpr int IDC_GUTGESCHRIEBEN = 1043;
inline constexpr int IDC_KURSE = 1044;

// Single-sale dialog.
inline constexpr int IDC_VK_VERKAUFSPREIS = 1019;
inline constexpr int IDC_VK_ABSCHLUSSGEBUEHR = 1020;
inline constexpr int IDC_VK_OHNE_ABSCHLUSSGEBUEHR = 1021;
inline constexpr int IDC_VK_VERSANDKOSTEN = 1022;
inline constexpr int IDC_VK_KONTO = 1023;
inline constexpr int IDC_VK_KATEGORIE = 1024;
inline constexpr int IDC_VK_BUCHUNGSTEXT = 1025;
inline constexpr int IDC_VK_PROVISION = 1026;
inline constexpr int IDC_VK_BRUTTO = 1027;
inline constexpr int IDC_VK_GEBUEHREN = 1028;
inline constexpr int IDC_VK_SUMME = 1029;

} // namespace res

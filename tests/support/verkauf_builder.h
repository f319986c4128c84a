#pragma once

// Sales and booking headers as the posting tests build them: a sale typed by
// hand, an imported sale with Amazon's figures and its month, the header of
// the worked example and that of an imported settlement.
#include "posting/booking_header.h"
#include "posting/split_booking_checks.h"
#include "sales/sale_numbering.h"
#include "sales/verkauf_data.h"

#include <QDate>
#include <QString>

inline CVerkaufData TypedSale(const char* price, const char* konto, const char* text, int verkaufNr,
                              const char* shipping = "0,00", const char* percent = "0,00",
                              const char* closing = "0,00") {
    CVerkaufData sale;
    sale.m_strVerkaufspreis = QString::fromUtf8(price);
    sale.m_strVersandkosten = QString::fromUtf8(shipping);
    sale.m_strProvision = QString::fromUtf8(percent);
    sale.m_strAbschlussgebuehr = QString::fromUtf8(closing);
    sale.m_strKonto = QString::fromUtf8(konto);
    sale.m_strBuchungstext = QString::fromUtf8(text);
    sale.m_nVerkaufNr = verkaufNr;
    return sale;
}

// monat: "2026-04", the month the report posted the sale's rows in.
inline CVerkaufData ImportedSale(const char* text, const char* preis, const char* gebuehren,
                                 const char* monat, const char* konto = "8400") {
    CVerkaufData v = TypedSale(preis, konto, text, 0);
    v.m_bGebuehrenAusAbrechnung = true;
    v.m_strGebuehrenAbrechnung = QString::fromUtf8(gebuehren);
    v.m_strMonat = QString::fromUtf8(monat);
    return v;
}

// A sale with the number a list gives it: equal numbers of adjacent sales
// on one account share a line.
inline CVerkaufData Numbered(CVerkaufData sale, int verkaufNr) {
    sale.m_nVerkaufNr = verkaufNr;
    return sale;
}

inline BookingHeader WorkedExampleHeader() {
    BookingHeader header;
    header.buchungsdatum = QDate(2010, 3, 15);
    header.heute = QDate(2010, 3, 16);
    header.belegkreis = QStringLiteral("AZ");
    header.belegnummer = 17;
    header.hauptbuchungstext = QStringLiteral("Amazon Auszahlung");
    header.ueberwiesen = QStringLiteral("27,90");
    header.geldkonto = 1200;
    header.summeGebuehren = QStringLiteral("10,59");
    header.gegenkonto = 3100;
    return header;
}

// The header of an imported settlement's booking: the payout on 1200,
// Amazon's fees (invoiced with German VAT) on 3106.
inline BookingHeader SettlementHeader(const char* ueberwiesen, const char* gebuehren) {
    BookingHeader header;
    header.buchungsdatum = QDate(2026, 12, 18);
    header.heute = QDate(2026, 12, 19);
    header.belegkreis = QStringLiteral("AZ");
    header.belegnummer = 3;
    header.hauptbuchungstext = QStringLiteral("Amazon-Abrechnung 1");
    header.ueberwiesen = QString::fromUtf8(ueberwiesen);
    header.geldkonto = 1200;
    header.summeGebuehren = QString::fromUtf8(gebuehren);
    header.gegenkonto = 3106;
    return header;
}

// What the posting button reads for a settlement of February and March 2010
// (two sales, one per month), paid on 15.03.2010: the posting tests' plan of
// two parts.
inline SplitBookingInput ZweiMonatsEingabe(const QString& id, bool abrechnung) {
    QList<CVerkaufData> sales = {ImportedSale("Bestellung 1", "50,00", "7,50", "2010-02"),
                                 ImportedSale("Bestellung 2", "20,00", "3,00", "2010-03")};
    RenumberSales(sales);
    SplitBookingInput eingabe;
    eingabe.ueberwiesen = QStringLiteral("59,50");
    eingabe.summeGebuehren = QStringLiteral("10,50");
    eingabe.gegenkonto = QStringLiteral("3100");
    eingabe.geldkonto = QStringLiteral("1200");
    eingabe.hauptbuchungstext = QStringLiteral("Amazon-Abrechnung ") + id;
    eingabe.buchungsdatum = QDate(2010, 3, 15);
    eingabe.sales = sales;
    eingabe.abrechnung = abrechnung;
    return eingabe;
}

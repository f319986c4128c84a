#pragma once

// The main dialog attached to the real fibulon on a private bus, with the
// steps a user takes up to the click on the posting button. The posting
// tests read the result back from fibulon's booking batch.
#include "dialogs/amazon_dlg.h"
#include "posting/host_booking_interface.h"
#include "support/dialog_driver.h"
#include "support/private_bus.h"
#include "support/scripted_presenter.h"
#include "support/temp_environment.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

inline const QString kGebucht =
    QStringLiteral("Buchung wurde in das Buchhaltungsprogramm eingestellt.");

// Product sales whose gross is the price: no shipping, 10 % commission, no
// closing fee.
SaleInput Sale(const char* preis, const char* text, const char* konto);

// The two product sales of the worked example.
inline const SaleInput kVerkaufA{"20,00", "3,00", "15,00", "1,35", "Bestellung 1", "8400"};
inline const SaleInput kVerkaufB{"12,49", "3,00", "15,00", "1,01", "Bestellung 2", "8400"};

// Today as the host's clock date field shows it.
QString Today();

class SplitBookingTest : public ::testing::Test {
public:
    // Starts fibulon with these books and opens the main dialog attached to it.
    void Open(const BooksDescription& books = BooksDescription::Default());
    void EnterSales(const std::vector<SaleInput>& sales);
    // Types the payout that brings the remaining amount to 0,00.
    void Reconcile();
    // Booking date, document circle (empty: none selected) and main booking text.
    void SetPosting(const QDate& date, const QString& circle, const QString& text);
    // The worked example, typed in up to the click on the posting button.
    void TypeWorkedExample();
    // A mouse click on the posting button; only the boxes it raises stay
    // recorded, and its Yes/No boxes get these answers in turn.
    void Post(std::initializer_list<int> answers = {});
    // The host's next number for a circle, asked as another client would.
    qint32 NextNumber(const QString& circle);
    bool AttachOwnBooking(HostBookingInterface& booking);

    TempEnvironment env;
    PrivateBus bus;
    ScriptedPresenter boxes;
    std::unique_ptr<CAmazonDlg> dlg;
};

#include "support/split_booking_fixture.h"

#include "platform/widgets/date_picker.h"
#include "posting/host_document.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

SaleInput Sale(const char* preis, const char* text, const char* konto) {
    return {preis, "0,00", "10,00", "0,00", text, konto};
}

QString Today() {
    return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

void SplitBookingTest::Open(const BooksDescription& books) {
    PrivateBusOptions options;
    options.books = books;
    ASSERT_TRUE(bus.Start(options));
    dlg = std::make_unique<CAmazonDlg>();
    ASSERT_EQ(dlg->OnInitDialog(), CAmazonDlg::InitResult::Ready);
    dlg->show();
    dlg->activateWindow();
    TypeInto(dlg->m_editUStLuxemburg, QStringLiteral("15,00"));
}

void SplitBookingTest::EnterSales(const std::vector<SaleInput>& sales) {
    for (const SaleInput& sale : sales)
        ASSERT_TRUE(EnterSale(*dlg, sale)) << sale.buchungstext;
}

void SplitBookingTest::Reconcile() {
    const double rest = CLDString::LeseBetrag(dlg->m_editRestbetrag->text());
    const double payout = CLDString::LeseBetrag(dlg->m_editUeberwiesen->text()) - rest;
    TypeInto(dlg->m_editUeberwiesen, CLDString::FormatiereBetrag(payout).remove(u'.'));
    ASSERT_EQ(dlg->m_editRestbetrag->text(), QStringLiteral("0,00"));
}

void SplitBookingTest::SetPosting(const QDate& date, const QString& circle, const QString& text) {
    dlg->m_dateBuchungsdatum->setDate(date);
    dlg->m_comboBelegkreis->setCurrentIndex(
        circle.isEmpty() ? -1 : dlg->m_comboBelegkreis->findText(circle));
    ASSERT_EQ(dlg->m_comboBelegkreis->currentText(), circle);
    TypeInto(dlg->m_editBuchungstext, text);
}

void SplitBookingTest::TypeWorkedExample() {
    TypeInto(dlg->m_editUeberwiesen, QStringLiteral("27,90"));
    EnterSales({kVerkaufA, kVerkaufB});
    ASSERT_EQ(dlg->m_editSummeGebuehren->text(), QStringLiteral("10,59"));
    SetPosting(QDate(2010, 3, 15), QStringLiteral("AZ"), QStringLiteral("Amazon Auszahlung"));
}

void SplitBookingTest::Post(std::initializer_list<int> answers) {
    boxes.clear();
    for (const int answer : answers)
        boxes.AnswerNext(answer);
    ASSERT_TRUE(dlg->m_btnBuchen->isEnabled());
    QTest::mouseClick(dlg->m_btnBuchen, Qt::LeftButton);
}

qint32 SplitBookingTest::NextNumber(const QString& circle) {
    HostBookingInterface booking;
    if (!AttachOwnBooking(booking))
        return -1;
    return booking.GetNextDocumentNumber(circle);
}

bool SplitBookingTest::AttachOwnBooking(HostBookingInterface& booking) {
    HostDocument document;
    if (!document.AttachRunning(bus.Connection()))
        return false;
    return booking.AttachDispatch(document, document.GetBookingInterface());
}

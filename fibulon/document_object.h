#pragma once

#include "automation_adaptor.h"
#include "books.h"

namespace fibulon {

// The host's document at /Document: GetErrorText (2), GetBookingInterface
// (6), GetBookingYear (10).
class DocumentObject : public AutomationObject {
public:
    static constexpr char kPath[] = "/Document";

    DocumentObject(const Books& books, QString bookingInterfacePath);
    QVariantList Dispatch(int dispId, const QVariantList& args, const QString& caller) override;

private:
    const Books& m_books;
    QString m_bookingInterfacePath;
};

} // namespace fibulon

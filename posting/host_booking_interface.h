#pragma once

#include "platform/dispatch_driver.h"

#include <QString>

// What GetAccountInfo returns: its own result and the eleven by-reference
// out-parameters in the host's order. The module reads accountClass,
// accountKind, automaticFunction and presetTaxRate.
struct HostAccountInfo {
    qint16 result = 0;            // 0 when the fields are filled
    QString accountName;          // 1
    qint16 accountClass = 0;      // 2: 0 revenue, below 2 profit and loss, 2 neutral
    qint16 accountKind = 0;       // 3: 5 financial account
    qint16 automaticFunction = 0; // 4: 0 without automatic function
    qint16 taxKey = 0;            // 5
    qint16 presetTaxRate = 0;     // 6: nonzero with a preset tax rate
    qint16 costCentreMode = 0;    // 7
    qint16 locked = 0;            // 8
    QString shortName;            // 9
    QString note;                 // 10
    qint16 currencyKey = 0;       // 11
};

// The booking interface the host hands out (GetBookingInterface): accounts,
// document circles and the booking batch.
class HostBookingInterface : public platform::CDispatchDriver {
public:
    enum DispId : int {
        kGetNextDocumentNumber = 4,
        kEnumDocumentCircles = 6,
        kAccountExists = 11,
        kGetAccountInfo = 17,
        kPostBookingText = 22,
        kCommitDocumentNumber = 23,
    };
    static constexpr int kAccountInfoOutParameters = 11;

    // first = 1 restarts the enumeration, 0 continues; empty: no more names.
    QString EnumDocumentCircles(qint16 first) const;
    // Nonzero when the account exists.
    qint16 AccountExists(qint32 account) const;
    // result 0 when the out-parameters are filled.
    HostAccountInfo GetAccountInfo(qint32 account) const;
    // The number the circle's next booking gets; does not advance it.
    qint32 GetNextDocumentNumber(const QString& documentCircle) const;
    // 0 when the whole text was taken into the booking batch, else an error
    // number for HostDocument::GetErrorText.
    qint16 PostBookingText(const QString& bookingText) const;
    // Moves the circle on to its next number.
    bool CommitDocumentNumber(const QString& documentCircle) const;

    // The same questions about several accounts, sent at once (InvokeAll):
    // one answer per account in order. An answer is read with
    // AccountExistsOf or AccountInfoOf, which throw its error.
    QList<Answer> AccountExistsAll(const QList<qint32>& accounts) const;
    QList<Answer> GetAccountInfoAll(const QList<qint32>& accounts) const;
    static qint16 AccountExistsOf(const Answer& answer);
    static HostAccountInfo AccountInfoOf(const Answer& answer);

    // CommitDocumentNumber and then GetNextDocumentNumber of the same circle,
    // sent at once: the host moves the circle on and then names the number
    // after it, one round trip instead of two between two bookings.
    struct CommitAndNext {
        Answer committed; // read with CommittedOf
        Answer next;      // read with DocumentNumberOf
    };
    CommitAndNext CommitDocumentNumberAndGetNext(const QString& documentCircle) const;
    static bool CommittedOf(const Answer& answer);
    static qint32 DocumentNumberOf(const Answer& answer);

private:
    static QVariantList AccountInfoArguments(qint32 account);
    static HostAccountInfo AccountInfoOfReply(const QVariantList& reply);
};

#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace platform {

// A failed call into the host: what the Windows framework reports as an
// automation error. Thrown by CDispatchDriver, caught only by RunGuarded,
// which shows Text() to the user.
class AutomationError : public std::exception {
public:
    enum class Kind {
        NoReply,      // the host did not answer in time, or died during the call
        HostGone,     // the host was no longer on the bus when the call was sent
        Disconnected, // our own connection to the bus is lost
        ErrorReply,   // the host answered with an error
        BadReply,     // the answer does not have the agreed shape or types
    };

    // detail: for ErrorReply the host's own message, otherwise technical
    // context that is kept for diagnostics but not shown.
    AutomationError(Kind kind, int dispId, QString detail, QString busErrorName = {});

    Kind kind() const { return m_kind; }
    int DispId() const { return m_dispId; }
    // The German text for the message box.
    const QString& Text() const { return m_text; }
    const QString& Detail() const { return m_detail; }
    // The D-Bus error name when the bus or the host gave one.
    const QString& BusErrorName() const { return m_busErrorName; }
    // The program that answered has no automation object at the called path
    // (or the object does not offer the automation interface): what COM
    // reports as a running object without IDispatch.
    bool IsNoAutomationObject() const;

    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    Kind m_kind;
    int m_dispId;
    QString m_detail;
    QString m_busErrorName;
    QString m_text;
    QByteArray m_utf8;
};

} // namespace platform

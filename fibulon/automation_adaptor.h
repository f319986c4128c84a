#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace fibulon {

class CallCounter;
class CallFault;

// Something that answers automation calls by dispatch id. Dispatch returns
// the return value followed by the out-parameters, or throws InvokeFailure.
class AutomationObject : public QObject {
public:
    struct InvokeFailure {
        QString errorName;
        QString text; // German, shown to the user by the module
    };

    using QObject::QObject;
    // caller: the unique bus name of the connection that called.
    virtual QVariantList Dispatch(int dispId, const QVariantList& args, const QString& caller) = 0;

protected:
    // Throws unless args has exactly these types.
    static void ExpectArguments(int dispId, const QVariantList& args,
                                std::initializer_list<QMetaType> types);
};

// Exports an AutomationObject as Fibulon.Automation.Invoke(i, av) -> av.
// objectName ("Booking", "Document") is what a CallFault is aimed at.
class AutomationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Fibulon.Automation")

public:
    AutomationAdaptor(AutomationObject* object, const QDBusConnection& bus, QString objectName,
                      CallFault* fault = nullptr);
    // Every call that arrives is counted there (null: none).
    void SetCallCounter(CallCounter* counter) { m_counter = counter; }

public Q_SLOTS:
    QVariantList Invoke(int dispId, const QVariantList& args, const QDBusMessage& message);

private:
    AutomationObject* m_object;
    QDBusConnection m_bus;
    QString m_objectName;
    CallFault* m_fault;
    CallCounter* m_counter = nullptr;
};

// An empty method on the same object, the baseline against which the cost of
// an automation call is measured; and the call counts, for tests that check
// how often the module asks.
class PingAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Fibulon.Diagnostics")

public:
    explicit PingAdaptor(QObject* object, CallCounter* counter = nullptr)
        : QDBusAbstractAdaptor(object), m_counter(counter) {}

public Q_SLOTS:
    void Ping() {}
    // Calls of dispId on objectName ("Booking", "Document") since the start
    // or the last ResetCallCounts.
    int CallCount(const QString& objectName, int dispId) const;
    void ResetCallCounts();

private:
    CallCounter* m_counter;
};

} // namespace fibulon

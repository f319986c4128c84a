#pragma once

#include <QHash>
#include <QString>

namespace fibulon {

// How many automation calls reached each object, by dispatch id: what a test
// reads (Fibulon.Diagnostics.CallCount) to see how often the module asks.
class CallCounter {
public:
    // Called by the adaptor of objectName ("Booking" or "Document").
    void Count(const QString& objectName, int dispId) { ++m_counts[Key(objectName, dispId)]; }
    int CountOf(const QString& objectName, int dispId) const {
        return m_counts.value(Key(objectName, dispId));
    }
    void Reset() { m_counts.clear(); }

private:
    static QString Key(const QString& objectName, int dispId) {
        return objectName + u'.' + QString::number(dispId);
    }

    QHash<QString, int> m_counts;
};

} // namespace fibulon

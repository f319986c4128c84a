#pragma once

#include <QDate>
#include <QList>
#include <QString>

// What the poster needs of the register of posted settlements: which parts
// of a settlement are in the books, the question before posting it again,
// and recording a posted part. Kept by the settlement side, which knows the
// register's file; the poster only asks.
class CBuchungsRegister {
public:
    virtual ~CBuchungsRegister() = default;
    // The question before the settlement is posted (again); empty when there
    // is none. Its default answer is "Nein".
    virtual QString FrageVorDemBuchen(const QString& abrechnungsId, qsizetype teile) = 0;
    // The parts (from 1) of a settlement in teile parts that are in the books.
    virtual QList<int> GebuchteTeile(const QString& abrechnungsId, int teile) = 0;
    // Records a posted booking (teil "1/2", or empty for a booking in one
    // part). Empty when it was recorded, else the message that says it
    // could not be.
    virtual QString Eintragen(const QString& abrechnungsId, const QDate& gebucht,
                              const QString& belegkreis, qint32 belegnummer,
                              const QDate& buchungsdatum, const QString& teil) = 0;
    // Lines of the register set aside (a line cut short by a crash),
    // reported once per run: the message, or empty.
    virtual QString RegisterMeldung() = 0;
    // Empty when the register can be read; else the message that names its
    // file and why it cannot be. A settlement is then not posted: whether
    // it was posted before cannot be known.
    virtual QString Lesefehler() = 0;
};

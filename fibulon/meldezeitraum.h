#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace fibulon {

// The period of a return: a quarter ("2026-Q3") or a month ("2026-09").
struct Meldezeitraum {
    QDate von;
    QDate bis;
    bool quartal = false;

    // "2026-Q3" or "2026-09"; nothing for any other text (a month only when
    // monthAllowed: the OSS return knows quarters alone).
    static std::optional<Meldezeitraum> Parse(QStringView text, bool monthAllowed);
    // The quarter a day lies in.
    static Meldezeitraum QuartalVon(QDate day);
    // "3. Quartal 2026", "September 2026".
    QString Name() const;
    // "3/2026": the quarter as a correction names it.
    QString QuartalKurz() const;
    int Jahr() const { return von.year(); }
    int Quartal() const { return (von.month() - 1) / 3 + 1; }
    bool Enthaelt(QDate day) const { return day >= von && day <= bis; }
};

} // namespace fibulon

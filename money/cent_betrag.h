#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

// How a report writes its decimal separator: "54,20" (EU) or "54.20" (US).
enum class CDezimalzeichen { Komma, Punkt };

// An amount of money in whole cents. Sums of cents are exact, so amounts
// travel in this type from a report to the booking text; a double enters only
// where a typed sale's fees are computed, and leaves here through AusWert,
// which rounds exactly as a CLDString stores it.
// Why a text is no amount.
enum class CCentFehler { Keiner, KeineZahl, ZuGross };

struct CCentErgebnis;

class CCentBetrag {
public:
    // Amounts beyond this many cents (100 billion euros) are refused: within
    // it the cents are also exact as a double, so a CLDString shows them
    // unchanged.
    static constexpr std::int64_t kGroesster = 10'000'000'000'000;

    constexpr CCentBetrag() = default;
    constexpr explicit CCentBetrag(std::int64_t cent) : m_nCent(cent) {}

    constexpr std::int64_t Cent() const { return m_nCent; }
    constexpr bool IstNull() const { return m_nCent == 0; }

    constexpr CCentBetrag operator-() const { return CCentBetrag(-m_nCent); }
    constexpr CCentBetrag operator+(CCentBetrag b) const {
        return CCentBetrag(m_nCent + b.m_nCent);
    }
    constexpr CCentBetrag operator-(CCentBetrag b) const {
        return CCentBetrag(m_nCent - b.m_nCent);
    }
    constexpr CCentBetrag& operator+=(CCentBetrag b) {
        m_nCent += b.m_nCent;
        return *this;
    }
    constexpr CCentBetrag& operator-=(CCentBetrag b) {
        m_nCent -= b.m_nCent;
        return *this;
    }
    constexpr auto operator<=>(const CCentBetrag&) const = default;

    // "1.234,50", "-0,01": the text CLDString::SetValue makes of the same amount.
    QString Text() const;
    // The same, added to the end of out: a booking of a thousand lines makes
    // no temporary text per line.
    void AnhaengenAn(QString& out) const;

    // A report's amount: an optional '-', digits with grouping marks only
    // between groups of three, the decimal separator and one or two digits.
    static CCentErgebnis AusBericht(QStringView text, CDezimalzeichen dezimal);
    // A typed amount read as CLDString::GetValue reads it ('.' dropped, ','
    // the decimal point) and stored as SetValue rounds it. Exact without a
    // double for up to two decimals; more decimals (or an exponent) pass
    // through the same conversion a CLDString makes.
    static CCentErgebnis AusEingabe(QStringView text);
    // The plain typed form only (sign, digits and points, a comma and up to
    // two decimals), which needs no rounding; nothing for any other text.
    static std::optional<CCentBetrag> GenauAusEingabe(QStringView text);
    // A double rounded to cents exactly as CLDString::SetValue rounds it:
    // AusWert(v).Text() == CLDString::FormatiereBetrag(v) for every v whose
    // cents are in range (but 0,00 for -0,00). ZuGross beyond the range,
    // KeineZahl for inf and nan.
    static CCentErgebnis AusWert(double wert);

private:
    std::int64_t m_nCent = 0;
};

// A read amount, or why there is none.
struct CCentErgebnis {
    CCentBetrag betrag;
    CCentFehler fehler = CCentFehler::Keiner;
    bool Ok() const { return fehler == CCentFehler::Keiner; }
    // A German message naming the text, for the user.
    QString Meldung(QStringView text) const;
};

#pragma once

#include <QString>

// Amounts below this magnitude count as zero everywhere in the module.
inline constexpr double kZeroAmountBand = 2.5e-7;

// The one zero test for amounts: |value| <= 2.5e-7.
bool IstNullBetrag(double value);

// A money amount or percentage that exists only as its German display text
// ("1.234,50"). Storing a value with SetValue rounds it to cents; the fee
// computation and the reconciliation rely on exactly that rounding.
//
// Text assigned from elsewhere (settings, fields) is kept as it stands; only
// SetValue and SetPercent produce normalised text.
class CLDString : public QString {
public:
    CLDString() = default;
    CLDString(double value) { SetValue(value); }
    CLDString(const QString& text) : QString(text) {}
    CLDString(const char* text) : QString(QString::fromUtf8(text)) {}

    CLDString& operator=(double value) {
        SetValue(value);
        return *this;
    }
    CLDString& operator=(const QString& text) {
        QString::operator=(text);
        return *this;
    }

    // The text read as a number: '.' dropped, ',' taken as the decimal point,
    // then converted as the C library's strtod does in the "C" locale.
    double GetValue() const;
    // Replaces the text with the value rounded to cents in German form.
    void SetValue(double value);
    // SetValue followed by "%".
    void SetPercent(double value);

    bool IsZero() const { return IstNullBetrag(GetValue()); }

    // Stateless forms of the two conversions, for callers that hold plain text.
    static double LeseBetrag(QStringView text);
    static QString FormatiereBetrag(double value);
    // An amount held in whole cents as the same text (FormatiereBetrag of
    // cents / 100): what an imported report's exact figures show as.
    static QString FormatiereCent(qint64 cents);
    // The value stored into a CLDString and read back, bit for bit
    // (LeseBetrag(FormatiereBetrag(value))), without making the text: for
    // computations that store many intermediate results.
    static double AufCentRunden(double value);
};

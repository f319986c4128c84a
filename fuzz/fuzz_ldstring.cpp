// Amount texts: CLDString::GetValue / LeseBetrag on any text, and the
// formatted text of any double read back.
//
// Properties:
// - LeseBetrag gives bit for bit what the C library gives for the same text
//   with '.' dropped and ',' as the decimal point (its fast path for plain
//   digits must never differ from strtod, not even in the sign of a zero);
// - a text made by SetValue/FormatiereBetrag has the German form
//   [-]d{1,3}(.ddd)*,dd and reads back to the same cents (for amounts below
//   10^13, where a double still resolves cents);
// - SetPercent's "%" changes nothing about the value.
#include "fuzz_check.h"

#include "money/ldstring.h"

#include <QRegularExpression>

#include <clocale>
#include <cstring>
#include <locale.h>
#include <string>

namespace {

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// The documented reading, built directly on strtod.
double ReferenceValue(const QString& text) {
    std::string ascii;
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'.')
            continue;
        if (c == u',')
            ascii.push_back('.');
        else if (c < 0x80)
            ascii.push_back(static_cast<char>(c)); // a NUL ends the C string here
        else
            ascii.push_back('\x01');
    }
    return strtod_l(ascii.c_str(), nullptr, CLocale());
}

bool SameBits(double a, double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

void CheckReading(const QString& text) {
    const double value = CLDString::LeseBetrag(text);
    const double reference = ReferenceValue(text);
    FUZZ_CHECK(SameBits(value, reference),
               fuzz::Shown(text) + QStringLiteral(" reads ") + fuzz::Shown(value) +
                   QStringLiteral(", strtod gives ") + fuzz::Shown(reference));
    FUZZ_CHECK(SameBits(CLDString(text).GetValue(), value), fuzz::Shown(text));
}

void CheckFormatted(double value) {
    CLDString text;
    text.SetValue(value);
    CheckReading(text);
    if (!std::isfinite(value) || std::fabs(value) >= 1e13)
        return;

    static const QRegularExpression germanAmount(
        QStringLiteral("^-?(0|[1-9][0-9]{0,2}(\\.[0-9]{3})*),[0-9]{2}$"));
    FUZZ_CHECK(germanAmount.match(text).hasMatch(),
               fuzz::Shown(value) + QStringLiteral(" gives ") + fuzz::Shown(text));

    const double back = text.GetValue();
    FUZZ_CHECK(std::fabs(back - value) <= 0.0051 + std::fabs(value) * 1e-15,
               fuzz::Shown(value) + QStringLiteral(" gives ") + fuzz::Shown(text) +
                   QStringLiteral(", read back ") + fuzz::Shown(back));
    FUZZ_CHECK(CLDString::FormatiereBetrag(back) == text,
               fuzz::Shown(value) + QStringLiteral(" gives ") + fuzz::Shown(text) +
                   QStringLiteral(", which formats again as ") +
                   fuzz::Shown(CLDString::FormatiereBetrag(back)));

    CLDString percent;
    percent.SetPercent(value);
    FUZZ_CHECK(percent == text + u'%', fuzz::Shown(percent));
    FUZZ_CHECK(SameBits(percent.GetValue(), back), fuzz::Shown(percent));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzz::Text(data, size);
    CheckReading(text);
    CheckFormatted(CLDString::LeseBetrag(text));
    // The first eight bytes as any double at all, subnormals and NaNs included.
    if (size >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        CheckFormatted(raw);
    }
    return 0;
}

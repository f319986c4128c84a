#include "controls/dm_edit.h"

namespace {

constexpr int kMaxDigitsWithoutDecimals = 8;

bool IsAsciiDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The zero goes in only where the integer part has no digit at all (",5",
// "-,5", a pasted "a"). A pasted character just before the comma does not
// mean the zero is missing: "1.,5" given a zero would read as 10,5, and
// "1x,00" would grow another zero each time the field is left.
bool HasDigitBefore(const QString& text, qsizetype end) {
    for (qsizetype i = 0; i < end; ++i) {
        if (IsAsciiDigit(text.at(i)))
            return true;
    }
    return false;
}

// A point in an amount is a thousands separator, and the amount is read with
// every point dropped: "12.50" would quietly become 1.250,00. So each point
// must be followed by exactly three digits up to the next point, the comma or
// the end ("1.234,56", "1.234.567"); anything else is no amount at all.
bool HasOnlyThousandsPoints(const QString& text) {
    for (qsizetype point = text.indexOf(u'.'); point >= 0; point = text.indexOf(u'.', point + 1)) {
        qsizetype digits = 0;
        qsizetype i = point + 1;
        for (; i < text.size() && text.at(i) != u'.' && text.at(i) != u','; ++i) {
            if (!IsAsciiDigit(text.at(i)))
                return false;
            ++digits;
        }
        if (digits != 3)
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> CheckAmountText(const QString& text) {
    QString t = text;
    t.remove(u' ');
    if (t.isEmpty())
        return QStringLiteral("0,00");

    if (!HasOnlyThousandsPoints(t))
        return std::nullopt;
    const bool hasMinus = t.contains(u'-');
    if (t.count(u'-') > 1 || t.count(u',') > 1 || (hasMinus && t.front() != u'-'))
        return std::nullopt;
    const qsizetype comma = t.indexOf(u',');
    const qsizetype decimals = comma < 0 ? 0 : t.size() - comma - 1;
    if (decimals > 2)
        return std::nullopt;

    // Nothing but a sign and/or a comma: no amount was typed at all.
    if (t == u"-" || t == u"," || t == u"-,")
        return QStringLiteral("0,00");

    auto charsBefore = [hasMinus](qsizetype end) { return end - (hasMinus ? 1 : 0); };
    if (comma < 0) {
        if (charsBefore(t.size()) > kMaxDigitsWithoutDecimals)
            return std::nullopt;
        t.append(u",00");
    } else if (decimals < 2) {
        if (charsBefore(comma) > kMaxDigitsWithoutDecimals)
            return std::nullopt;
        t.append(decimals == 0 ? u"00" : u"0");
    }
    const qsizetype paddedComma = t.indexOf(u',');
    if (!HasDigitBefore(t, paddedComma))
        t.insert(paddedComma, u'0');
    return t;
}

CDMEdit::CDMEdit(QWidget* parent) : CCheckEdit(parent) {
    m_strAllowedChars = QStringLiteral("1234567890,-");
    m_nMaxChars = 12;
}

bool CDMEdit::CheckInput() {
    const std::optional<QString> checked = CheckAmountText(text());
    if (!checked)
        return false;
    if (*checked != text())
        setText(*checked);
    return true;
}

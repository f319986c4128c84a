#include "controls/dm_edit.h"

namespace {

constexpr int kMaxDigitsWithoutDecimals = 8;

bool IsAsciiDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

} // namespace

std::optional<QString> CheckAmountText(const QString& text) {
    QString t = text;
    t.remove(u' ');
    if (t.isEmpty())
        return QStringLiteral("0,00");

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
        return t;
    }
    if (decimals < 2) {
        if (charsBefore(comma) > kMaxDigitsWithoutDecimals)
            return std::nullopt;
        t.append(decimals == 0 ? u"00" : u"0");
    }
    if (comma == 0)
        t.prepend(u'0');
    else if (!IsAsciiDigit(t.at(comma - 1)))
        t.insert(comma, u'0');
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

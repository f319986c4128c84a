// The amount rule applied when an amount field is left (CheckAmountText),
// on any text a user could type or paste.
//
// Properties of an accepted text:
// - it holds no blank and exactly one comma with two characters after it;
// - the rule accepts it again unchanged (leaving the field twice changes
//   nothing the second time);
// - it reads as the amount it shows (sign, every digit before the comma,
//   the digits after it), whenever the input was made of nothing but what
//   a pasted amount is made of: digits, comma, minus, points, blanks of any
//   kind, apostrophes, euro signs and codes ("1'234,56" once read as 1);
// - without a euro mark or grouping mark in the input, it reads as the same
//   amount as what was typed (blanks aside): the padding may only tidy the
//   text, never change the value;
// - every point in it is a thousands point: three digits up to the next
//   point or the comma, so the dropped points change no digit's place;
// - typed from the field's own characters (digits, comma, minus, blank) it
//   has the plain form [-]digits,dd.
#include "fuzz_check.h"

#include "controls/dm_edit.h"
#include "money/ldstring.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace {

bool OnlyTypeableCharacters(const QString& text) {
    for (QChar c : text) {
        if (!(c.isDigit() && c.unicode() < 0x80) && c != u',' && c != u'-' && c != u' ')
            return false;
    }
    return true;
}

bool IsPastedMark(QChar c) {
    return c == u'\u00A0' || c == u'\u202F' || c == u'\u2009' || c == u'\'' || c == u'\u2019' ||
           c.category() == QChar::Symbol_Currency;
}

bool HasPastedMarks(const QString& text) {
    return std::any_of(text.begin(), text.end(), IsPastedMark) ||
           text.contains(u"EUR", Qt::CaseInsensitive);
}

// Made of nothing but the pieces of a pasted amount, so that every
// character either is part of the amount or plainly none of it.
// The rule drops ASCII blanks first, so "EU R" is a euro code too.
bool OnlyAmountPieces(QString text) {
    text.remove(u' ');
    text.remove(QStringLiteral("EUR"), Qt::CaseInsensitive);
    for (QChar c : text) {
        if (!(c.isDigit() && c.unicode() < 0x80) && c != u',' && c != u'-' && c != u'.' &&
            c != u' ' && !IsPastedMark(c))
            return false;
    }
    return true;
}

// The amount the text shows as "[-]digits.decimals" for strtod: the sign,
// every digit before the comma whatever groups them, the digits after it.
QByteArray ShownAmount(const QString& text) {
    QByteArray number = text.contains(u'-') ? "-" : "";
    for (QChar c : text) {
        if (c == u',')
            number += '.';
        else if (c.isDigit() && c.unicode() < 0x80)
            number += static_cast<char>(c.unicode());
    }
    return number;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzz::Text(data, size);
    const std::optional<QString> checked = CheckAmountText(text);
    if (!checked)
        return 0;
    const QString& shown = *checked;
    const QString details = fuzz::Shown(text) + QStringLiteral(" became ") + fuzz::Shown(shown);

    FUZZ_CHECK(!shown.contains(u' '), details);
    FUZZ_CHECK(shown.count(u',') == 1 && shown.size() - shown.indexOf(u',') == 3, details);

    const std::optional<QString> again = CheckAmountText(shown);
    FUZZ_CHECK(again.has_value() && *again == shown,
               details + QStringLiteral(", then ") +
                   (again ? fuzz::Shown(*again) : QStringLiteral("refused")));

    const double after = CLDString::LeseBetrag(shown);
    QString typed = text;
    typed.remove(u' ');
    if (!HasPastedMarks(typed)) {
        const double before = CLDString::LeseBetrag(typed);
        FUZZ_CHECK(fuzz::SameNumber(before, after),
                   details + QStringLiteral(": ") + fuzz::Shown(before) +
                       QStringLiteral(" became ") + fuzz::Shown(after));
    }
    if (OnlyAmountPieces(text)) {
        const QByteArray amount = ShownAmount(shown);
        const double showsValue = std::strtod(amount.constData(), nullptr);
        FUZZ_CHECK(fuzz::SameNumber(after, showsValue),
                   details + QStringLiteral(" reads as ") + fuzz::Shown(after) +
                       QStringLiteral(", shows ") + QString::fromLatin1(amount));
        // The pasted text showed the same amount: no digit was dropped or added.
        FUZZ_CHECK(
            fuzz::SameNumber(std::strtod(ShownAmount(text).constData(), nullptr), showsValue),
            details);
    }

    static const QRegularExpression strayPoint(QStringLiteral("\\.(?![0-9]{3}[.,])"));
    FUZZ_CHECK(!strayPoint.match(shown).hasMatch(), details);

    static const QRegularExpression plainAmount(QStringLiteral("^-?[0-9]+,[0-9]{2}$"));
    if (OnlyTypeableCharacters(text))
        FUZZ_CHECK(plainAmount.match(shown).hasMatch(), details);
    return 0;
}

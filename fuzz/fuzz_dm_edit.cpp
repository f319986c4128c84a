// The amount rule applied when an amount field is left (CheckAmountText),
// on any text a user could type or paste.
//
// Properties of an accepted text:
// - it holds no blank and exactly one comma with two characters after it;
// - the rule accepts it again unchanged (leaving the field twice changes
//   nothing the second time);
// - it reads as the same amount as what was typed (blanks aside): the
//   padding may only tidy the text, never change the value;
// - every point in it is a thousands point: three digits up to the next
//   point or the comma, so the dropped points change no digit's place;
// - typed from the field's own characters (digits, comma, minus, blank) it
//   has the plain form [-]digits,dd.
#include "fuzz_check.h"

#include "controls/dm_edit.h"
#include "money/ldstring.h"

#include <QRegularExpression>

namespace {

bool OnlyTypeableCharacters(const QString& text) {
    for (QChar c : text) {
        if (!(c.isDigit() && c.unicode() < 0x80) && c != u',' && c != u'-' && c != u' ')
            return false;
    }
    return true;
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
               details + QStringLiteral(", then ") + (again ? fuzz::Shown(*again) : QStringLiteral("refused")));

    QString typed = text;
    typed.remove(u' ');
    const double before = CLDString::ParseAmount(typed);
    const double after = CLDString::ParseAmount(shown);
    FUZZ_CHECK(fuzz::SameNumber(before, after),
               details + QStringLiteral(": ") + fuzz::Shown(before) + QStringLiteral(" became ") + fuzz::Shown(after));

    static const QRegularExpression strayPoint(QStringLiteral("\\.(?![0-9]{3}[.,])"));
    FUZZ_CHECK(!strayPoint.match(shown).hasMatch(), details);

    static const QRegularExpression plainAmount(QStringLiteral("^-?[0-9]+,[0-9]{2}$"));
    if (OnlyTypeableCharacters(text))
        FUZZ_CHECK(plainAmount.match(shown).hasMatch(), details);
    return 0;
}

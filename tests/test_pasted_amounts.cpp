// Amounts pasted into an amount field in forms the field's keys cannot type:
// a euro sign or code, thousands grouped by no-break spaces or apostrophes.
// Each is either brought to the typed form or refused; none may pass and
// read as another number ("1'234,56" used to pass and read as 1,00).
#include "controls/dm_edit.h"
#include "money/ldstring.h"
#include "support/scripted_presenter.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

struct PastedCase {
    const char16_t* pasted;
    const char16_t* shown; // nullptr: refused, the text stays
    double value = 0;      // what the shown text reads as
};

void PrintTo(const PastedCase& c, std::ostream* os) {
    *os << '"' << QString::fromUtf16(c.pasted).toStdString() << '"';
}

class PastedAmount : public ::testing::TestWithParam<PastedCase> {};

TEST_P(PastedAmount, BecomesTheTypedFormOrIsRefused) {
    const PastedCase& c = GetParam();
    const std::optional<QString> shown = CheckAmountText(QString::fromUtf16(c.pasted));
    if (c.shown == nullptr) {
        EXPECT_FALSE(shown.has_value()) << shown.value_or(QString()).toStdString();
        return;
    }
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, QString::fromUtf16(c.shown));
    EXPECT_EQ(CLDString::LeseBetrag(*shown), c.value);
    EXPECT_EQ(CheckAmountText(*shown), shown) << "not stable";
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PastedAmount,
    ::testing::Values(
        // Thousands grouped by no-break space, narrow no-break space, thin
        // space, apostrophe (plain and typographic).
        PastedCase{u"1\u00A0234,56", u"1234,56", 1234.56},
        PastedCase{u"1\u202F234,56", u"1234,56", 1234.56},
        PastedCase{u"1\u2009234,56", u"1234,56", 1234.56},
        PastedCase{u"1'234,56", u"1234,56", 1234.56},
        PastedCase{u"1\u2019234,56", u"1234,56", 1234.56},
        PastedCase{u"12\u00A0345\u00A0678", u"12345678,00", 12345678},
        PastedCase{u"-1'234", u"-1234,00", -1234}, PastedCase{u"1'234,5", u"1234,50", 1234.5},
        PastedCase{u"\u00A012,50\u00A0", u"12,50", 12.5},
        // The euro before or after the number, with or without blanks.
        PastedCase{u"EUR 12,50", u"12,50", 12.5}, PastedCase{u"\u20AC12,50", u"12,50", 12.5},
        PastedCase{u"12,50 \u20AC", u"12,50", 12.5},
        PastedCase{u"12,50\u00A0\u20AC", u"12,50", 12.5}, PastedCase{u"12,50 EUR", u"12,50", 12.5},
        PastedCase{u"eur 12,5", u"12,50", 12.5}, PastedCase{u"-12,50 \u20AC", u"-12,50", -12.5},
        PastedCase{u"-\u20AC12,50", u"-12,50", -12.5},
        PastedCase{u"\u20AC -12,50", u"-12,50", -12.5},
        PastedCase{u"1\u202F234,56\u00A0\u20AC", u"1234,56", 1234.56},
        PastedCase{u"EUR 1.234,56", u"1.234,56", 1234.56}, PastedCase{u"\u20AC", u"0,00", 0},
        // A typographic minus sign is the minus.
        PastedCase{u"\u221212,50", u"-12,50", -12.5},
        PastedCase{u"\u2212\u20AC 3,00", u"-3,00", -3},
        // Groupings that are no valid grouping: the digits' places are unclear.
        PastedCase{u"12'34,56", nullptr}, PastedCase{u"1'2345", nullptr},
        PastedCase{u"1234'567", nullptr}, PastedCase{u"'123", nullptr}, PastedCase{u"1'", nullptr},
        PastedCase{u"1''234", nullptr}, PastedCase{u"1,23'4", nullptr},
        PastedCase{u"1'234\u00A0567", nullptr}, PastedCase{u"1.234'567", nullptr},
        PastedCase{u"1'234.567", nullptr}, PastedCase{u"1 2\u00A034", nullptr},
        // Two euro marks, another currency, a code inside a word or the number.
        PastedCase{u"\u20AC12,50 EUR", nullptr}, PastedCase{u"$12,50", nullptr},
        PastedCase{u"12,50 \u00A3", nullptr}, PastedCase{u"EURO 12,50", nullptr},
        PastedCase{u"12\u20AC50", nullptr}, PastedCase{u"12,50 \u20AC-", nullptr}));

// The amount a text shows, read by a person: the sign, every digit before the
// comma (whatever groups them), the digits after it. In cents; nullopt when
// the text shows no amount (digits after a second comma, a minus elsewhere).
std::optional<qint64> ShownCents(const QString& text) {
    qint64 cents = 0;
    int decimals = -1;
    bool negative = false;
    for (QChar c : text) {
        if (c == u'-') {
            negative = true;
        } else if (c == u',') {
            if (decimals >= 0)
                return std::nullopt;
            decimals = 0;
        } else if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            if (decimals >= 2)
                return std::nullopt;
            cents = cents * 10 + (c.unicode() - u'0');
            if (decimals >= 0)
                ++decimals;
        }
    }
    for (int i = std::max(decimals, 0); i < 2; ++i)
        cents *= 10;
    return negative ? -cents : cents;
}

// A random text from the pieces a pasted amount is made of.
QString RandomAmountText(QRandomGenerator& random) {
    static const QStringList pieces = {
        QStringLiteral("0"),      QStringLiteral("1"),      QStringLiteral("2"),
        QStringLiteral("5"),      QStringLiteral("9"),      QStringLiteral("234"),
        QStringLiteral("567"),    QStringLiteral(","),      QStringLiteral("-"),
        QStringLiteral("."),      QStringLiteral(" "),      QStringLiteral("'"),
        QStringLiteral("\u00A0"), QStringLiteral("\u202F"), QStringLiteral("\u2019"),
        QStringLiteral("\u20AC"), QStringLiteral("EUR")};
    QString text;
    const int count = random.bounded(1, 9);
    for (int i = 0; i < count; ++i)
        text += pieces[random.bounded(pieces.size())];
    return text;
}

// Whatever the rule accepts reads as the amount the text shows: over random
// texts of the pasted forms' pieces, and over well-made amounts in every
// grouping and currency form.
TEST(PastedAmountProperty, AcceptedTextReadsAsTheAmountItShows) {
    QRandomGenerator random(21);
    int accepted = 0;
    for (int round = 0; round < 200000; ++round) {
        const QString pasted = RandomAmountText(random);
        // Beyond 13 digits a double no longer holds every cent.
        if (std::count_if(pasted.begin(), pasted.end(), [](QChar c) { return c.isDigit(); }) > 13)
            continue;
        const std::optional<QString> shown = CheckAmountText(pasted);
        if (!shown)
            continue;
        ++accepted;
        const std::optional<qint64> cents = ShownCents(*shown);
        ASSERT_TRUE(cents.has_value()) << pasted.toStdString() << " -> " << shown->toStdString();
        EXPECT_EQ(std::llround(CLDString::LeseBetrag(*shown) * 100), *cents)
            << pasted.toStdString() << " -> " << shown->toStdString();
        // And the pasted text showed that amount too: nothing was lost.
        EXPECT_EQ(ShownCents(pasted), cents)
            << pasted.toStdString() << " -> " << shown->toStdString();
    }
    EXPECT_GT(accepted, 10000);
}

TEST(PastedAmountProperty, WellGroupedAmountsInEveryFormAreTaken) {
    static const QStringList marks = {QStringLiteral("."),      QStringLiteral("'"),
                                      QStringLiteral("\u00A0"), QStringLiteral("\u202F"),
                                      QStringLiteral("\u2019"), QString()};
    static const QStringList before = {QString(), QStringLiteral("\u20AC"), QStringLiteral("EUR "),
                                       QStringLiteral("\u20AC\u00A0")};
    static const QStringList after = {QString(), QStringLiteral(" \u20AC"),
                                      QStringLiteral("\u00A0\u20AC"), QStringLiteral(" EUR")};
    QRandomGenerator random(2110);
    for (int round = 0; round < 20000; ++round) {
        const qint64 cents =
            random.bounded(Q_INT64_C(0), Q_INT64_C(10000000000)) * (random.bounded(2) ? -1 : 1);
        const QString mark = marks[random.bounded(marks.size())];
        QString digits = QString::number(std::llabs(cents) / 100);
        for (qsizetype at = digits.size() - 3; at > 0 && !mark.isEmpty(); at -= 3)
            digits.insert(at, mark);
        const QString number =
            (cents < 0 ? QStringLiteral("-") : QString()) + digits + u',' +
            QStringLiteral("%1").arg(std::llabs(cents) % 100, 2, 10, QLatin1Char('0'));
        const bool euroFirst = random.bounded(2);
        const QString pasted = euroFirst ? before[random.bounded(before.size())] + number
                                         : number + after[random.bounded(after.size())];
        const std::optional<QString> shown = CheckAmountText(pasted);
        ASSERT_TRUE(shown.has_value()) << pasted.toStdString();
        EXPECT_EQ(std::llround(CLDString::LeseBetrag(*shown) * 100), cents)
            << pasted.toStdString() << " -> " << shown->toStdString();
    }
}

// Pasted with Ctrl+V into a real amount field and left: the field holds the
// typed form, which is what its owner reads (the payout field's text goes
// into the booking as it stands).
class PastedIntoField : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&dialog);
        amount = new CDMEdit(&dialog);
        other = new QLineEdit(&dialog);
        layout->addWidget(amount);
        layout->addWidget(other);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        amount->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(amount->hasFocus());
    }

    void PasteAndLeave(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(amount, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(amount, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }

    ScriptedPresenter presenter;
    QDialog dialog;
    CDMEdit* amount = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(PastedIntoField, FieldHoldsTheTypedForm) {
    PasteAndLeave(QStringLiteral("1\u202F234,56\u00A0\u20AC"));
    EXPECT_EQ(amount->text(), QStringLiteral("1234,56"));
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(presenter.beeps(), 0);
}

TEST_F(PastedIntoField, BadGroupingKeepsTheFocusAndTheText) {
    PasteAndLeave(QStringLiteral("12'34,56"));
    EXPECT_EQ(amount->text(), QStringLiteral("12'34,56"));
    EXPECT_TRUE(amount->hasFocus());
    EXPECT_EQ(presenter.beeps(), 1);
}

} // namespace

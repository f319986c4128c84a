// Amount fields: the rule applied when a field is left, and the same rule
// seen through a real field that loses the focus.
#include "controls/dm_edit.h"
#include "money/ldstring.h"
#include "support/scripted_presenter.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <optional>

namespace {

struct AmountCase {
    const char16_t* typed;
    const char16_t* shown; // nullptr: refused, the text stays
};

void PrintTo(const AmountCase& c, std::ostream* os) {
    *os << '"' << QString::fromUtf16(c.typed).toStdString() << '"';
}

class AmountRule : public ::testing::TestWithParam<AmountCase> {};

TEST_P(AmountRule, PadsOrRefuses) {
    const AmountCase& c = GetParam();
    const std::optional<QString> result = CheckAmountText(QString::fromUtf16(c.typed));
    if (c.shown == nullptr) {
        EXPECT_FALSE(result.has_value()) << result.value_or(QString()).toStdString();
    } else {
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, QString::fromUtf16(c.shown));
    }
}

INSTANTIATE_TEST_SUITE_P(
    LeavingTheField, AmountRule,
    ::testing::Values(
        AmountCase{u"", u"0,00"}, AmountCase{u"   ", u"0,00"}, AmountCase{u"12", u"12,00"},
        AmountCase{u"12,", u"12,00"}, AmountCase{u"12,5", u"12,50"}, AmountCase{u"12,50", u"12,50"},
        AmountCase{u",5", u"0,50"}, AmountCase{u"-,5", u"-0,50"}, AmountCase{u"-7", u"-7,00"},
        AmountCase{u"1 234,5", u"1234,50"}, AmountCase{u"12345678", u"12345678,00"},
        AmountCase{u"123456789", nullptr}, AmountCase{u"123456789,00", u"123456789,00"},
        AmountCase{u"123456789,", nullptr}, AmountCase{u"123456789,5", nullptr},
        AmountCase{u"-12345678", u"-12345678,00"}, AmountCase{u"-12345678,5", u"-12345678,50"},
        AmountCase{u"1,234", nullptr}, AmountCase{u"1,2,3", nullptr}, AmountCase{u"5-", nullptr},
        AmountCase{u"--5", nullptr}, AmountCase{u"1.234,50", u"1.234,50"},
        AmountCase{u"007", u"007,00"}, AmountCase{u",50", u"0,50"}, AmountCase{u"-,50", u"-0,50"},
        // No digit at all: holds no amount and reads as the empty field.
        AmountCase{u"-", u"0,00"}, AmountCase{u",", u"0,00"}, AmountCase{u"-,", u"0,00"},
        AmountCase{u" - , ", u"0,00"}, AmountCase{u"--", nullptr}, AmountCase{u",,", nullptr},
        AmountCase{u",-", nullptr}, AmountCase{u"-,123", nullptr},
        // Pasted characters pass unchanged; only the shape is looked at.
        AmountCase{u"a,5", u"a0,50"}, AmountCase{u"1x", u"1x,00"}, AmountCase{u"a", u"a0,00"},
        // A digit before the comma means no zero is missing, whatever follows it.
        AmountCase{u"0xa,5", u"0xa,50"},
        // A point is a thousands point: three digits up to the next point,
        // the comma or the end, or the amount would be read wrongly.
        AmountCase{u"1.234", u"1.234,00"}, AmountCase{u"1.234,56", u"1.234,56"},
        AmountCase{u"-1.234,5", u"-1.234,50"}, AmountCase{u"1 . 234", u"1.234,00"},
        AmountCase{u"12.345.678", nullptr}, AmountCase{u"12.345.678,90", u"12.345.678,90"},
        AmountCase{u"12.5", nullptr}, AmountCase{u"12.50", nullptr}, AmountCase{u"1.23,4", nullptr},
        AmountCase{u"1.2345", nullptr}, AmountCase{u"1..234", nullptr},
        AmountCase{u"1.234.", nullptr}, AmountCase{u"1.23a,00", nullptr},
        AmountCase{u"1.,5", nullptr}, AmountCase{u".,5", nullptr}, AmountCase{u"1.,", nullptr},
        AmountCase{u"-.,5", nullptr}));

// Leaving a field a second time changes nothing, and the padding never
// changes what the text reads as (the fuzzer found pasted texts that grew a
// zero on every leave, and "1.,5" that became 10,5).
class AmountRuleIsStable : public ::testing::TestWithParam<const char16_t*> {};

TEST_P(AmountRuleIsStable, AcceptsItsOwnResultAndKeepsTheValue) {
    const QString typed = QString::fromUtf16(GetParam());
    const std::optional<QString> shown = CheckAmountText(typed);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(CheckAmountText(*shown), shown);
    QString withoutBlanks = typed;
    withoutBlanks.remove(u' ');
    EXPECT_EQ(CLDString::LeseBetrag(*shown), CLDString::LeseBetrag(withoutBlanks))
        << shown->toStdString();
}

INSTANTIATE_TEST_SUITE_P(PastedTexts, AmountRuleIsStable,
                         ::testing::Values(u"1x", u"a", u"0xa,5", u"1e,", u"12,5", u"-,5", u" 1 2 ",
                                           u".234,5", u"-.234", u"1.234", u"1 .234,5"));

// A dialog with an amount field between two other controls, shown and active.
class AmountField : public ::testing::Test {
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

    void TypeAndLeave(const QString& text) {
        amount->setText(text);
        QTest::keyClick(amount, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }

    ScriptedPresenter presenter;
    QDialog dialog;
    CDMEdit* amount = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(AmountField, LeavingPadsAndMovesOn) {
    TypeAndLeave(QStringLiteral("12,5"));
    EXPECT_EQ(amount->text(), QStringLiteral("12,50"));
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(presenter.beeps(), 0);
}

TEST_F(AmountField, RefusalKeepsTextAndFocusSelectsAllAndBeeps) {
    TypeAndLeave(QStringLiteral("1,234"));
    EXPECT_EQ(amount->text(), QStringLiteral("1,234"));
    EXPECT_TRUE(amount->hasFocus());
    EXPECT_EQ(amount->selectedText(), QStringLiteral("1,234"));
    EXPECT_EQ(presenter.beeps(), 1);
}

TEST_F(AmountField, ChangedTextReachesTheOwner) {
    int changes = 0;
    QObject::connect(amount, &QLineEdit::textChanged, [&] { ++changes; });
    TypeAndLeave(QStringLiteral("7"));
    EXPECT_EQ(amount->text(), QStringLiteral("7,00"));
    EXPECT_EQ(changes, 2); // the program's setText, then the padding
}

TEST_F(AmountField, ReadOnlyResultFieldKeepsProgramText) {
    amount->setReadOnly(true);
    TypeAndLeave(QStringLiteral("-1.234,56"));
    EXPECT_EQ(amount->text(), QStringLiteral("-1.234,56"));
    EXPECT_TRUE(other->hasFocus());
}

} // namespace

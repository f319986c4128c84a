#include "settlement/gebuchte_abrechnungen.h"

#include "support/file_access_as_nobody.h"
#include "support/temp_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

namespace {

CGebuchteAbrechnung Entry(const char* id, const char* circle = "AZ", qint32 number = 17) {
    return {QString::fromUtf8(id),     QDate(2026, 12, 18),
            QString::fromUtf8(circle), number,
            QDate(2026, 12, 15),       ""};
}

TEST(GebuchteAbrechnungen, LivesInSaldinosDataFolder) {
    TempEnvironment env;
    EXPECT_EQ(CGebuchteAbrechnungen::StandardPfad(),
              env.dataHome() + QStringLiteral("/saldino/gebuchte_abrechnungen.txt"));
    EXPECT_EQ(CGebuchteAbrechnungen::FruehererPfad(),
              env.dataHome() + QStringLiteral("/Fibulon/module/Amazon® Marketplace® Saldino/"
                                              "gebuchte_abrechnungen.txt"));

    // Without XDG_DATA_HOME it is below HOME; a relative one is ignored.
    env.SetVariable("XDG_DATA_HOME", QByteArray("relative/data"));
    EXPECT_EQ(CGebuchteAbrechnungen::StandardPfad(),
              env.home() + QStringLiteral("/.local/share/saldino/gebuchte_abrechnungen.txt"));
    env.SetVariable("HOME", std::nullopt);
    EXPECT_EQ(CGebuchteAbrechnungen::StandardPfad(), QString());
    EXPECT_EQ(CGebuchteAbrechnungen::FruehererPfad(), QString());
}

// The register an earlier version kept in its own folder is taken over at
// start: moved when there is none in Saldino's folder yet, else merged: every
// posting of either file is kept once. A damaged file on either side leaves
// both as they are.
// Nothing is lost in any case.
TEST(GebuchteAbrechnungen, FormerRegisterIsTakenOverWithoutLosingAnything) {
    const QByteArray former = CGebuchteAbrechnungen::Text({Entry("111"), Entry("222", "", 3)});
    const QByteArray current = CGebuchteAbrechnungen::Text({Entry("111", "BANK", 4), Entry("333")});
    const QByteArray damaged = "kaputt\n";
    struct Case {
        const char* name;
        std::optional<QByteArray> former, current;
        bool takenOver;                         // nothing left at the former place
        std::optional<QByteArray> currentAfter; // the bytes, when they are known exactly
        QList<CGebuchteAbrechnung> entriesAfter;
    };
    const QList<CGebuchteAbrechnung> formerEntries = {Entry("111"), Entry("222", "", 3)};
    const QList<CGebuchteAbrechnung> currentEntries = {Entry("111", "BANK", 4), Entry("333")};
    const Case cases[] = {
        {"moved", former, std::nullopt, true, former, formerEntries},
        {"merged", former, current, true, std::nullopt,
         currentEntries + QList{Entry("111"), Entry("222", "", 3)}},
        // Reported as damaged at its new place, as it was at the old one.
        {"damaged, moved", damaged, std::nullopt, true, damaged, {}},
        {"damaged former", damaged, current, false, current, currentEntries},
        {"damaged current", former, damaged, false, damaged, {}},
        {"nothing to take over", std::nullopt, current, true, current, currentEntries},
    };
    for (const Case& c : cases) {
        TempEnvironment env;
        const QString formerPath = CGebuchteAbrechnungen::FruehererPfad();
        const QString path = CGebuchteAbrechnungen::StandardPfad();
        if (c.former) {
            ASSERT_TRUE(WriteFileBytes(formerPath, *c.former)) << c.name;
        }
        if (c.current) {
            ASSERT_TRUE(WriteFileBytes(path, *c.current)) << c.name;
        }

        EXPECT_EQ(CGebuchteAbrechnungen::Uebernehmen(formerPath, path), c.takenOver) << c.name;
        EXPECT_EQ(QFileInfo::exists(formerPath), !c.takenOver) << c.name;
        if (!c.takenOver) {
            EXPECT_EQ(ReadFileBytes(formerPath), *c.former) << c.name;
        }
        if (c.currentAfter) {
            EXPECT_EQ(ReadFileBytes(path), *c.currentAfter) << c.name;
        }
        CGebuchteAbrechnungen reg(path);
        reg.Laden();
        EXPECT_EQ(reg.Eintraege(), c.entriesAfter) << c.name;
        // Taking over again changes nothing.
        const QByteArray before = ReadFileBytes(path);
        EXPECT_EQ(CGebuchteAbrechnungen::Uebernehmen(formerPath, path), c.takenOver) << c.name;
        EXPECT_EQ(ReadFileBytes(path), before) << c.name;
    }
}

// What one program wrote, the next start reads: entries survive restarts,
// and a settlement posted again keeps both postings.
TEST(GebuchteAbrechnungen, SurvivesARestart) {
    TempEnvironment env;
    const QString path = CGebuchteAbrechnungen::StandardPfad();
    {
        CGebuchteAbrechnungen first(path);
        EXPECT_EQ(first.Laden(), CGebuchteAbrechnungen::Zustand::Gelesen); // no file yet
        EXPECT_FALSE(first.Suchen(QStringLiteral("1")));
        ASSERT_TRUE(first.Eintragen(Entry("11223344556")));
        ASSERT_TRUE(first.Eintragen(Entry("99887766554", "", 3)));
        ASSERT_TRUE(first.Eintragen(Entry("11223344556", "BANK", 4)));
    }
    CGebuchteAbrechnungen again(path);
    ASSERT_EQ(again.Laden(), CGebuchteAbrechnungen::Zustand::Gelesen);
    EXPECT_EQ(again.Eintraege().size(), 3);
    EXPECT_EQ(again.Suchen(QStringLiteral("11223344556")), Entry("11223344556", "BANK", 4));
    EXPECT_EQ(again.Alle(QStringLiteral("11223344556")),
              (QList<CGebuchteAbrechnung>{Entry("11223344556"), Entry("11223344556", "BANK", 4)}));
    EXPECT_EQ(again.Suchen(QStringLiteral("99887766554")), Entry("99887766554", "", 3));
    EXPECT_FALSE(again.Suchen(QStringLiteral("1122334455")));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files),
              QStringList{"gebuchte_abrechnungen.txt"});
}

// Two programs that read the register before either wrote it: each adds
// its posting to the file as it is then, so neither is lost.
TEST(GebuchteAbrechnungen, TwoWritersKeepEachOthersEntries) {
    TempEnvironment env;
    const QString path = CGebuchteAbrechnungen::StandardPfad();
    CGebuchteAbrechnungen first(path);
    CGebuchteAbrechnungen second(path);
    ASSERT_EQ(first.Laden(), CGebuchteAbrechnungen::Zustand::Gelesen);
    ASSERT_EQ(second.Laden(), CGebuchteAbrechnungen::Zustand::Gelesen);
    ASSERT_TRUE(first.Eintragen(Entry("111")));
    ASSERT_TRUE(second.Eintragen(Entry("222")));
    CGebuchteAbrechnungen again(path);
    ASSERT_EQ(again.Laden(), CGebuchteAbrechnungen::Zustand::Gelesen);
    EXPECT_EQ(again.Eintraege(), (QList<CGebuchteAbrechnung>{Entry("111"), Entry("222")}));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".lock")));
}

// A register of the first format (no booking date, no part) is still read
// and keeps its entries when a posting is added.
TEST(GebuchteAbrechnungen, FirstFormatIsReadAndKept) {
    TempEnvironment env;
    const QString path = CGebuchteAbrechnungen::StandardPfad();
    ASSERT_TRUE(
        WriteFileBytes(path, "Saldino: gebuchte Amazon-Abrechnungen 1\n111\t2026-12-01\tAZ\t5\n"));
    CGebuchteAbrechnungen reg(path);
    ASSERT_EQ(reg.Laden(), CGebuchteAbrechnungen::Zustand::Gelesen);
    const CGebuchteAbrechnung alt{"111", QDate(2026, 12, 1), "AZ", 5, QDate(), ""};
    EXPECT_EQ(reg.Suchen(QStringLiteral("111")), alt);
    ASSERT_TRUE(reg.Eintragen(Entry("222")));
    CGebuchteAbrechnungen again(path);
    ASSERT_EQ(again.Laden(), CGebuchteAbrechnungen::Zustand::Gelesen);
    EXPECT_EQ(again.Eintraege(), (QList<CGebuchteAbrechnung>{alt, Entry("222")}));
}

// Texts that would break a line or a field are written as blanks.
TEST(GebuchteAbrechnungen, TabsAndLineBreaksCannotBreakTheFile) {
    TempEnvironment env;
    const QString path = CGebuchteAbrechnungen::StandardPfad();
    CGebuchteAbrechnungen reg(path);
    ASSERT_TRUE(reg.Eintragen(Entry("12\t34\n56", "A\tZ\r\n")));
    CGebuchteAbrechnungen again(path);
    ASSERT_EQ(again.Laden(), CGebuchteAbrechnungen::Zustand::Gelesen);
    ASSERT_TRUE(again.Suchen(QStringLiteral("12\t34\n56")));
    EXPECT_EQ(again.Suchen(QStringLiteral("12 34 56"))->m_strBelegkreis, QStringLiteral("A Z  "));
}

// What cannot be read is set aside and everything that can still counts:
// a line that cannot be read is passed over and stays in the file, a last
// line cut short (a crash while appending) goes to a file of its own at the
// next entry, so the new line starts on a line of its own.
TEST(GebuchteAbrechnungen, KeepsEveryEntryItCanRead) {
    const QByteArray header1 = "Saldino: gebuchte Amazon-Abrechnungen 1\n";
    const QByteArray header2 = "Saldino: gebuchte Amazon-Abrechnungen 2\n";
    const QByteArray gut = "111\t2026-12-18\tAZ\t17\t2026-12-15\t\n";
    struct Case {
        const char* name;
        QByteArray content;
        qsizetype entries;
        const char* setAside; // the first line passed over, or "" for none
        QByteArray cutShort;
    };
    const Case cases[] = {
        {"empty", "", 0, "", ""},
        {"header cut short", "Saldino: gebuchte Amaz", 0, "", "Saldino: gebuchte Amaz"},
        {"three fields", header1 + "1\t2026-12-18\tAZ\n" + "2\t2026-12-18\tAZ\t5\n", 1,
         "Zeile 2: 1\t2026-12-18\tAZ", ""},
        {"bad booking date", header2 + "1\t2026-12-18\tAZ\t17\t15.12.2026\t\n" + gut, 1,
         "Zeile 2: 1\t2026-12-18\tAZ\t17\t15.12.2026\t", ""},
        {"bad date", header1 + "1\t2026-13-18\tAZ\t17\n", 0, "Zeile 2: 1\t2026-13-18\tAZ\t17", ""},
        {"bad number", header1 + "1\t2026-12-18\tAZ\tsiebzehn\n", 0,
         "Zeile 2: 1\t2026-12-18\tAZ\tsiebzehn", ""},
        {"empty id", header1 + "\t2026-12-18\tAZ\t17\n", 0, "Zeile 2: \t2026-12-18\tAZ\t17", ""},
        {"last line cut short", header2 + gut + "222\t2026-12-18\tAZ\t1", 1, "",
         "222\t2026-12-18\tAZ\t1"},
        // Whole fields but no line feed: still not counted, its intent guards it.
        {"last line without its line feed", header2 + gut + "333\t2026-12-18\tAZ\t18\t2026-12-15\t",
         1, "", "333\t2026-12-18\tAZ\t18\t2026-12-15\t"},
    };
    for (const Case& c : cases) {
        TempEnvironment env;
        const QString path = CGebuchteAbrechnungen::StandardPfad();
        ASSERT_TRUE(WriteFileBytes(path, c.content));
        CGebuchteAbrechnungen reg(path);
        ASSERT_EQ(reg.Laden(), CGebuchteAbrechnungen::Zustand::Gelesen) << c.name;
        EXPECT_EQ(reg.Eintraege().size(), c.entries) << c.name;
        EXPECT_EQ(reg.Uebergangen().value(0), QString::fromUtf8(c.setAside)) << c.name;
        EXPECT_EQ(reg.Abgeschnitten(), c.cutShort) << c.name;

        ASSERT_TRUE(reg.Eintragen(Entry("42"))) << c.name;
        const QByteArray after = ReadFileBytes(path);
        EXPECT_TRUE(after.endsWith("42\t2026-12-18\tAZ\t17\t2026-12-15\t\n")) << c.name;
        CGebuchteAbrechnungen again(path);
        ASSERT_EQ(again.Laden(), CGebuchteAbrechnungen::Zustand::Gelesen) << c.name;
        EXPECT_EQ(again.Eintraege().size(), c.entries + 1) << c.name;
        EXPECT_TRUE(again.Abgeschnitten().isEmpty()) << c.name;
        EXPECT_EQ(again.Uebergangen().size(), reg.Uebergangen().size()) << c.name;
        if (!c.cutShort.isEmpty())
            EXPECT_EQ(ReadFileBytes(reg.AbgeschnittenPfad()), c.cutShort + '\n') << c.name;
        else
            EXPECT_FALSE(QFileInfo::exists(reg.AbgeschnittenPfad())) << c.name;
    }
}

// A file that is no register, or cannot be opened, is unreadable: it says
// why, takes no entry and stays exactly as it is.
TEST(GebuchteAbrechnungen, AnUnreadableFileIsNeverWrittenOrRenamed) {
    struct Case {
        const char* name;
        QByteArray content;
        QFileDevice::Permissions permissions;
        const char* reason;
    };
    const QFileDevice::Permissions rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Read by "nobody" below: readable by all unless the case says otherwise.
    const QFileDevice::Permissions lesbar = rw | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const Case cases[] = {
        {"foreign file", "[Abschnitt]\nSchluessel=Wert\n", lesbar,
         "die erste Zeile ist nicht die einer Liste gebuchter Abrechnungen (die Datei stammt "
         "nicht von Saldino oder ist beschädigt)"},
        {"binary", QByteArray("\x00\xff\xfe\x01", 4), lesbar,
         "die erste Zeile ist nicht die einer Liste gebuchter Abrechnungen (die Datei stammt "
         "nicht von Saldino oder ist beschädigt)"},
        {"no permission to read", "Saldino: gebuchte Amazon-Abrechnungen 2\n",
         QFileDevice::WriteOwner, "keine Berechtigung, sie zu lesen"},
    };
    for (const Case& c : cases) {
        TempEnvironment env;
        const QString path = CGebuchteAbrechnungen::StandardPfad();
        ASSERT_TRUE(WriteFileBytes(path, c.content));
        ASSERT_TRUE(QFile::setPermissions(path, c.permissions));
        ASSERT_TRUE(MakeFoldersTraversable(env.root(), QFileInfo(path).path()));
        CGebuchteAbrechnungen reg(path);
        {
            FileAccessAsNobody nobody; // root reads every file
            EXPECT_EQ(reg.Laden(), CGebuchteAbrechnungen::Zustand::Unlesbar) << c.name;
            EXPECT_EQ(reg.Fehler(), QString::fromUtf8(c.reason)) << c.name;
            EXPECT_FALSE(reg.Eintragen(Entry("42"))) << c.name;
        }
        ASSERT_TRUE(QFile::setPermissions(path, rw));
        EXPECT_EQ(ReadFileBytes(path), c.content) << c.name;
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files),
                  QStringList{"gebuchte_abrechnungen.txt"})
            << c.name;
    }
}

TEST(GebuchteAbrechnungen, AFolderInPlaceOfTheFileIsUnreadableAndLeftAlone) {
    TempEnvironment env;
    const QString path = CGebuchteAbrechnungen::StandardPfad();
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inhalt")));
    CGebuchteAbrechnungen reg(path);
    EXPECT_EQ(reg.Laden(), CGebuchteAbrechnungen::Zustand::Unlesbar);
    EXPECT_EQ(reg.Fehler(), QStringLiteral("an dieser Stelle steht ein Ordner"));
    EXPECT_FALSE(reg.Eintragen(Entry("42")));
    EXPECT_TRUE(QFileInfo(path + QStringLiteral("/inhalt")).isDir());
}

} // namespace

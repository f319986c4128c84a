#include "app/program_path.h"
#include "support/scripted_presenter.h"
#include "support/temp_environment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

CProgramPath::ProgramFileLocator Locator(const QString& file) {
    return [file] { return file; };
}

// The real object finds the folder of the running test program, however it
// was started.
TEST(ProgramPath, FindsTheFolderOfTheRunningExecutable) {
    ScriptedPresenter boxes;
    CProgramPath paths;
    EXPECT_FALSE(paths.InitFailed());
    EXPECT_EQ(paths.m_szProgramFolder, QCoreApplication::applicationDirPath());
    EXPECT_TRUE(paths.m_strFolderName.isEmpty());
    paths.ShowPendingWarning();
    EXPECT_TRUE(boxes.texts().isEmpty());
}

struct FolderCase {
    const char* programFile;
    const char* folder;
    const char* settingsFile;
    bool failed;
};

class ProgramFolderTable : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ProgramFolderTable, CutsThePathAtTheFileName) {
    const FolderCase& c = GetParam();
    CProgramPath paths(Locator(QString::fromUtf8(c.programFile)));
    EXPECT_EQ(paths.InitFailed(), c.failed);
    EXPECT_EQ(paths.m_szProgramFolder, QString::fromUtf8(c.folder));
    EXPECT_EQ(paths.GetProgramFilePath(QStringLiteral("settings.ini")),
              QString::fromUtf8(c.settingsFile));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ProgramFolderTable,
    ::testing::Values(
        FolderCase{"/opt/saldino/bin/saldino", "/opt/saldino/bin", "/opt/saldino/bin/settings.ini",
                   false},
        FolderCase{"/home/jürgen/Amazon® Tools/saldino", "/home/jürgen/Amazon® Tools",
                   "/home/jürgen/Amazon® Tools/settings.ini", false},
        // A program in the root folder has the empty folder text, not a failure.
        FolderCase{"/saldino", "", "/settings.ini", false},
        // Not found: the folder stays empty and the default file is looked
        // for in the root folder.
        FolderCase{"", "", "/settings.ini", true},
        FolderCase{"saldino", "", "/settings.ini", true}));

TEST(ProgramPath, FilePathWithEmptyNameIsTheFolderItself) {
    CProgramPath paths(Locator(QStringLiteral("/opt/saldino/saldino")));
    EXPECT_EQ(paths.GetProgramFilePath(QString()), QStringLiteral("/opt/saldino"));
}

TEST(ProgramPath, EachCallOverwritesTheSameBuffer) {
    CProgramPath paths(Locator(QStringLiteral("/opt/saldino/saldino")));
    const QString& first = paths.GetProgramFilePath(QStringLiteral("a.ini"));
    const QString& second = paths.GetProgramFilePath(QStringLiteral("b.ini"));
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first, QStringLiteral("/opt/saldino/b.ini"));
    EXPECT_EQ(paths.m_szFilePath, QStringLiteral("/opt/saldino/b.ini"));
}

// The folder is searched before boxes can be shown; the start-up shows the
// warning later, once.
TEST(ProgramPath, FailureWarnsOnceWhenTheStartUpAsks) {
    ScriptedPresenter boxes;
    CProgramPath paths(Locator(QString()));
    EXPECT_TRUE(boxes.texts().isEmpty());
    paths.ShowPendingWarning();
    paths.ShowPendingWarning();
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("InitProgramPath() failed"));
    EXPECT_EQ(boxes.requests()[0].icon, platform::MessageIcon::Warning);
    EXPECT_EQ(boxes.requests()[0].buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(boxes.requests()[0].caption, QStringLiteral("Saldino für Amazon® Marketplace"));
}

TEST(ProgramPath, GlobalObjectCanBeReplacedAndRestored) {
    CProgramPath& own = ProgramPath();
    EXPECT_EQ(own.m_szProgramFolder, QCoreApplication::applicationDirPath());
    {
        TempEnvironment env;
        EXPECT_EQ(&ProgramPath(), &env.programPath());
        EXPECT_EQ(ProgramPath().m_szProgramFolder, env.programFolder());
    }
    EXPECT_EQ(&ProgramPath(), &own);
}

} // namespace

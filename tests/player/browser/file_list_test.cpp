// The MP3 listing from the real folder search.
#include "player/browser/file_list.h"

#include "player/browser/file_list_view.h"
#include "tests/player/browser/browser_fixture.h"

#include <QLocale>
#include <unistd.h>

namespace tunavo::testing {
namespace {

// Sets the user's locale for one test.
class LocaleScope {
  public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    // Runs however the scope is left, so a failed assertion cannot leak a locale into later tests.
    ~LocaleScope() { QLocale::setDefault(previous_); }

  private:
    // A default-built QLocale takes the current default. Members are initialised before the
    // constructor's body runs, so this holds the locale from before setDefault().
    QLocale previous_;
};

TEST(FileSize, GroupsWithTheUsersSymbolAndShowsLargeSizesInFull) {
    struct Case {
        QLocale::Language language;
        QLocale::Territory territory;
        uint64_t bytes;
        const char* text;
    };
    // 2147483648 is one more than a signed 32-bit number can hold, and 5 << 32 is 5 * 4294967296 =
    // 21474836480, beyond 32 bits altogether.
    const Case cases[] = {
        {QLocale::English, QLocale::UnitedStates, 0, "0"},
        {QLocale::English, QLocale::UnitedStates, 999, "999"},
        {QLocale::English, QLocale::UnitedStates, 1234567, "1,234,567"},
        {QLocale::English, QLocale::UnitedStates, 2147483648ULL, "2,147,483,648"},
        {QLocale::English, QLocale::UnitedStates, 5ULL << 32, "21,474,836,480"},
        {QLocale::German, QLocale::Germany, 1234567, "1.234.567"},
    };
    for (const Case& c : cases) {
        // Lives for one round of the loop, so the old locale is back before the next case sets its
        // own.
        LocaleScope scope(QLocale(c.language, c.territory));
        EXPECT_EQ(c.text, formatFileSize(c.bytes));
    }
}

class FileListTest : public ::testing::Test {
  protected:
    FileListTest() : scope(QLocale(QLocale::English, QLocale::UnitedStates)) {
        letters.folders['C'] = tree.root();
    }
    void List(const std::string& folder) { ListMp3Files(list, window, folder, letters.resolver()); }
    // Keyed by file name, so a comparison does not depend on the order in which the folder search
    // returns the files.
    std::map<std::string, std::string> Rows() const {
        std::map<std::string, std::string> rows;
        for (int i = 1; i <= list.rowCount(); ++i)
            rows[list.rowText(i)] = list.subItemText(i);
        return rows;
    }

    // Declared first, so the locale is in force before the other members are built and goes back
    // after they are gone.
    LocaleScope scope;
    TempTree tree;
    LetterMap letters;
    QWidget window;
    // A child of window declared after it, so it is destroyed first and takes itself off its
    // parent; the other way round, window would delete a member.
    FileListView list{&window};
};

TEST_F(FileListTest, ListsMp3FilesWithSizesAndColours) {
    tree.Folder("Music");
    // The capital extension must match too.
    tree.File("Music/SONG.MP3", 1234567);
    tree.File("Music/empty.mp3", 0);
    tree.File("Music/notes.txt", 10);
    tree.File("Music/caf\xe9.mp3", 7); // Latin-1, not UTF-8: kept byte for byte
    // A folder whose name ends like an MP3 file must stay out of the list.
    tree.Folder("Music/folder.mp3");
    {
        // The file is created empty and then stretched to 3 << 30 = 3221225472 bytes, a size past
        // the signed 32-bit range, without writing any data.
        std::ofstream(tree.root() + "/Music/huge.mp3").close();
        ASSERT_EQ(0, truncate((tree.root() + "/Music/huge.mp3").c_str(), 3LL << 30));
    }
    window.show();
    std::vector<Qt::CursorShape> whileAdding; // the pointer each time rows go in
    QObject::connect(list.model(), &QAbstractItemModel::rowsInserted,
                     [&] { whileAdding.push_back(window.cursor().shape()); });
    List("C:\\Music\\");

    const std::map<std::string, std::string> want = {{"SONG.MP3", "1,234,567"},
                                                     {"empty.mp3", "0"},
                                                     {"huge.mp3", "3,221,225,472"},
                                                     {"caf\xe9.mp3", "7"}};
    EXPECT_EQ(want, Rows());
    // Rows count from 1 but Qt's top-level items from 0, hence i - 1.
    for (int i = 1; i <= list.rowCount(); ++i)
        EXPECT_EQ(QColor(60, 60, 140), list.topLevelItem(i - 1)->foreground(0).color())
            << list.rowText(i);
    EXPECT_TRUE(list.isVisible());
    // Without this, the loop below would pass even if no insertion had been seen.
    ASSERT_FALSE(whileAdding.empty());
    for (Qt::CursorShape shape : whileAdding)
        EXPECT_EQ(Qt::WaitCursor, shape);                // the hourglass while the folder is read
    EXPECT_EQ(Qt::ArrowCursor, window.cursor().shape()); // and gone after
}

TEST_F(FileListTest, ReplacesTheRowsAndListsNothingForAnUnreadableFolder) {
    tree.File("a.mp3", 1);
    List("C:\\");
    ASSERT_EQ(1, list.rowCount());
    // The search fails, yet the row from the first listing must go.
    List("C:\\missing\\");
    EXPECT_EQ(0, list.rowCount());
    tree.Folder("Docs");
    tree.File("Docs/readme.txt", 1);
    List("C:\\Docs\\");
    EXPECT_EQ(0, list.rowCount());
}

TEST_F(FileListTest, TheEmptyFolderPathSearchesTheWorkingFolder) {
    tree.File("here.mp3", 2);
    char previous[4096];
    ASSERT_NE(nullptr, getcwd(previous, sizeof previous));
    ASSERT_EQ(0, chdir(tree.root().c_str()));
    List("");
    // The working folder belongs to the whole process, so it is put back before the assertion that
    // could leave the test early.
    ASSERT_EQ(0, chdir(previous));
    ASSERT_EQ(1, list.rowCount());
    EXPECT_EQ("here.mp3", list.rowText(1));
}

} // namespace
} // namespace tunavo::testing

// File functions with a scripted dialog, and the daily backup in temporary folders.
#include "src/file_bridge.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>

#include "platform/folders.h"
#include "src/owner_files.h"
#include "support/test_support.h"

namespace kv::bridge {
namespace {

namespace fs = std::filesystem;
using platform::PickRequest;
using test::listNames;
using test::readText;
using test::TempDir;
using test::writeText;

// Answers each dialog with the next scripted path (empty: cancelled) and keeps the requests.
class ScriptedDialog final : public platform::FileDialog {
 public:
  // Answers are used front to back, one per pick. A queued empty path and an exhausted queue both
  // act as a cancelled dialog.
  explicit ScriptedDialog(std::deque<fs::path> answers) : answers_(std::move(answers)) {}
  fs::path pick(const PickRequest& request) override {
    // The request is recorded before the answer is chosen, so cancelled picks can still be
    // inspected.
    requests.push_back(request);
    if (answers_.empty()) return {};
    fs::path answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  std::vector<PickRequest> requests;

 private:
  std::deque<fs::path> answers_;
};

// TZ is set to UTC for the whole process, so local-time formatting of the result shows the same
// fields the caller passed. For example, (2026, 3, 5, 13, 7) is reported as "13:07" and dated
// 2026-03-05. timegm itself reads the fields as UTC.
std::time_t utcMoment(int year, int month, int day, int hour, int minute) {
  setenv("TZ", "UTC", 1);
  tzset();
  std::tm parts{};
  // tm_year counts from 1900 and tm_mon from 0, so 2026-03 is stored as 126 and 2.
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  return timegm(&parts);
}

// Only the permission bits are kept, so the result compares directly with 0600 or 0700. It is 0
// when stat fails, which matches neither.
unsigned modeOf(const fs::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 0777;
}

// The extension is the text after the last dot of the final name part, lower-cased ("x.tar.GZ"
// gives "gz"). It falls back to csv when there is no dot, when the dot sits in a folder part
// behind either slash, or when the dot is last. The spreadsheet label is kept even for pdf or
// json.
TEST(KelvorExport, OffersTheExtensionOfTheNameUnderTheSpreadsheetLabel) {
  struct Case {
    const char* name;
    const char* extension;
  };
  for (const Case& c :
       {Case{"Report.XLS", "xls"}, Case{"report", "csv"}, Case{"a.b/report", "csv"},
        Case{"a.b\\report", "csv"}, Case{"trailing.", "csv"}, Case{"chart.pdf", "pdf"},
        Case{"كشف حساب.Csv", "csv"}, Case{"x.tar.GZ", "gz"}, Case{"data.json", "json"},
        Case{"Kelvora-backup-2026-03-05.JSON", "json"}}) {
    SCOPED_TRACE(c.name);
    ScriptedDialog dialog({});

    // The empty answer queue cancels the dialog, so nothing is written and only the request is
    // checked.
    EXPECT_EQ(kelvorExport(dialog, c.name, "data"), "");  // cancelled

    ASSERT_EQ(dialog.requests.size(), 1u);
    const PickRequest& request = dialog.requests[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.title, "حفظ الملف");
    EXPECT_EQ(request.defaultName, c.name);
    EXPECT_EQ(request.filterLabel, std::string("ملف إكسل (*.") + c.extension + ")");
    EXPECT_EQ(request.pattern, std::string("*.") + c.extension);
    EXPECT_EQ(request.defaultExtension, c.extension);
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_FALSE(request.mustExist);
  }
}

// Decoding happens only with the exact lower-case prefix and a well-formed body; CR and LF in the
// body are skipped. With missing padding, a foreign character or padding in the middle, the whole
// text is written as it is, prefix included. "base64:" alone writes an empty file.
TEST(KelvorExport, WritesBase64DataDecodedAndEverythingElseAsText) {
  struct Case {
    const char* label;
    std::string data;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"plain text", "a,b\nج,د\n", "a,b\nج,د\n"},
      {"valid base64", "base64:SGVsbG8=", "Hello"},
      {"binary bytes", "base64:AP8QJQ==", std::string("\x00\xff\x10\x25", 4)},
      {"base64 with line breaks", "base64:SGVs\r\nbG8=", "Hello"},
      {"nothing after the prefix", "base64:", ""},
      {"missing padding", "base64:SGVsbG8", "base64:SGVsbG8"},
      {"foreign characters", "base64:SGV*bG8=", "base64:SGV*bG8="},
      {"padding in the middle", "base64:SG=sbG8=", "base64:SG=sbG8="},
      {"prefix in upper case", "BASE64:SGVsbG8=", "BASE64:SGVsbG8="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir folder;
    const fs::path target = folder.path() / "out.bin";
    ScriptedDialog dialog({target});

    // A successful export answers the chosen path as a string.
    EXPECT_EQ(kelvorExport(dialog, "out.bin", c.data), target.string());
    EXPECT_EQ(readText(target), c.written);
  }
}

TEST(KelvorExport, CancelAndFailedWriteBothAnswerEmpty) {
  TempDir folder;
  ScriptedDialog cancelled({fs::path()});
  EXPECT_EQ(kelvorExport(cancelled, "a.csv", "x"), "");

  ScriptedDialog unwritable({folder.path() / "missing" / "a.csv"});
  EXPECT_EQ(kelvorExport(unwritable, "a.csv", "x"), "");
  // The write into a missing folder fails without creating that folder.
  EXPECT_FALSE(fs::exists(folder.path() / "missing"));
}

// The old file is longer than the new text, so reading back exactly the new text shows it was
// replaced rather than overwritten in place. 23:59 UTC is the last minute of the day, and the
// default name still carries 2026-03-05.
TEST(KelvorSave, SavesTheBackupTextUnderTheDatedDefaultName) {
  TempDir folder;
  const fs::path target = folder.path() / "chosen.json";
  writeText(target, "an older, longer file that must be replaced entirely");
  ScriptedDialog dialog({target});

  EXPECT_EQ(kelvorSave(dialog, R"({"v":"نسخة"})", utcMoment(2026, 3, 5, 23, 59)), target.string());

  EXPECT_EQ(readText(target), R"({"v":"نسخة"})");
  ASSERT_EQ(dialog.requests.size(), 1u);
  EXPECT_EQ(dialog.requests[0].title, "حفظ نسخة احتياطية");
  EXPECT_EQ(dialog.requests[0].defaultName, "Kelvora-backup-2026-03-05.json");
  EXPECT_EQ(dialog.requests[0].filterLabel, "ملف نسخة احتياطية (*.json)");
  EXPECT_EQ(dialog.requests[0].defaultExtension, "json");
  EXPECT_TRUE(dialog.requests[0].confirmOverwrite);
}

TEST(KelvorOpen, ReadsTheWholeChosenFile) {
  TempDir folder;
  // 100000 extra bytes check that the whole file is returned. The three queued answers then cover
  // a read, a cancel and a missing file, and both failures answer "".
  const std::string content = std::string("{\"a\":1}\n") + std::string(100000, 'x');
  writeText(folder.path() / "b.json", content);

  ScriptedDialog dialog({folder.path() / "b.json", fs::path(), folder.path() / "gone.json"});
  EXPECT_EQ(kelvorOpen(dialog), content);
  EXPECT_EQ(kelvorOpen(dialog), "");  // cancelled
  EXPECT_EQ(kelvorOpen(dialog), "");  // unreadable

  ASSERT_EQ(dialog.requests.size(), 3u);
  EXPECT_FALSE(dialog.requests[0].save);
  EXPECT_EQ(dialog.requests[0].title, "فتح ملف نسخة احتياطية");
  EXPECT_EQ(dialog.requests[0].defaultName, "");
  EXPECT_EQ(dialog.requests[0].pattern, "*.json");
  EXPECT_TRUE(dialog.requests[0].mustExist);
}

// Neither folder exists beforehand, so the tests can see whether autoBackup creates them.
class AutoBackupTest : public ::testing::Test {
 protected:
  BackupFolders folders() const {
    return {root_.path() / "Documents" / "Kelvora-Backups",
            root_.path() / "local" / "Kelvora-Safe"};
  }
  TempDir root_;
};

// Text that is only whitespace writes nothing, creates no folder and answers "".
TEST_F(AutoBackupTest, BlankTextWritesNothing) {
  for (const char* text : {"", "   ", " \n\t\r "}) {
    EXPECT_EQ(autoBackup(text, folders(), utcMoment(2026, 3, 5, 9, 0)), "");
    EXPECT_TRUE(listNames(root_.path()).empty());
  }
}

// The message names only the main folder and the save time from the moment passed in. The day file
// is 0600 and both folders are 0700.
TEST_F(AutoBackupTest, WritesTheDayFileInBothFoldersForTheOwnerOnly) {
  const std::string message = autoBackup("{\"d\":1}", folders(), utcMoment(2026, 3, 5, 13, 7));

  EXPECT_EQ(message,
            "نسخة تلقائية يومية محفوظة في: " + folders().backup.string() + " (آخر حفظ 13:07)");
  for (const fs::path& folder : {folders().backup, folders().safe}) {
    EXPECT_EQ(listNames(folder), std::vector<std::string>{"Kelvora-2026-03-05.json"});
    EXPECT_EQ(readText(folder / "Kelvora-2026-03-05.json"), "{\"d\":1}");
    EXPECT_EQ(modeOf(folder / "Kelvora-2026-03-05.json"), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
  }
}

// The shorter evening text replaces the longer morning one entirely, under the same day name.
TEST_F(AutoBackupTest, TwoCallsOnOneDayLeaveOneFileWithTheLaterText) {
  autoBackup("morning, a longer text", folders(), utcMoment(2026, 3, 5, 0, 1));
  const std::string message = autoBackup("evening", folders(), utcMoment(2026, 3, 5, 23, 59));

  EXPECT_TRUE(message.ends_with("(آخر حفظ 23:59)"));
  for (const fs::path& folder : {folders().backup, folders().safe}) {
    EXPECT_EQ(listNames(folder), std::vector<std::string>{"Kelvora-2026-03-05.json"});
    EXPECT_EQ(readText(folder / "Kelvora-2026-03-05.json"), "evening");
  }
}

// Dated files of `count` days before 2026-03-05, in both folders up to their own counts.
void writeOlderBackups(const fs::path& folder, int count) {
  // Counting starts at noon, count days back. For 60 that gives 2026-01-04, with files up to
  // 2026-03-04; for 30 it gives 2026-02-03.
  const std::time_t firstDay = utcMoment(2026, 3, 5, 12, 0) - count * 86400;
  for (int day = 0; day < count; ++day) {
    writeText(folder / ("Kelvora-" + localDate(firstDay + day * 86400) + ".json"), "old");
  }
}

// 60 old files plus today make 61, so the oldest, 2026-01-04, goes; in the safe folder 30 plus
// today prune to 30. notes.txt is neither counted nor deleted.
TEST_F(AutoBackupTest, SixtyOneDatedFilesPruneTo60AndThirtyOneTo30) {
  writeOlderBackups(folders().backup, 60);
  writeOlderBackups(folders().safe, 30);
  writeText(folders().backup / "notes.txt", "not a backup");

  autoBackup("today", folders(), utcMoment(2026, 3, 5, 8, 0));

  auto backups = listNames(folders().backup);
  EXPECT_EQ(backups.size(), 61u);                         // 60 backups and notes.txt
  EXPECT_EQ(backups.front(), "Kelvora-2026-01-05.json");  // 2026-01-04 was the oldest
  EXPECT_EQ(backups[59], "Kelvora-2026-03-05.json");
  EXPECT_EQ(backups.back(), "notes.txt");

  const auto copies = listNames(folders().safe);
  EXPECT_EQ(copies.size(), 30u);
  EXPECT_EQ(copies.front(), "Kelvora-2026-02-04.json");  // 2026-02-03 was the oldest
  EXPECT_EQ(copies.back(), "Kelvora-2026-03-05.json");
}

// 59 dated files, 2 saved by hand and today make 62, so two go to reach 60. Those are the dated
// 2026-01-05 and 2026-01-06, not the hand-saved files dated 2020, which sort after every dated
// name.
TEST_F(AutoBackupTest, BackupsSavedByHandCountButSortAfterTheDatedFiles) {
  writeOlderBackups(folders().backup, 59);
  writeText(folders().backup / "Kelvora-backup-2020-01-01.json", "saved by hand");
  writeText(folders().backup / "Kelvora-backup-2020-01-02.json", "saved by hand");

  autoBackup("today", folders(), utcMoment(2026, 3, 5, 8, 0));

  const auto backups = listNames(folders().backup);
  EXPECT_EQ(backups.size(), 60u);
  EXPECT_EQ(backups.front(), "Kelvora-2026-01-07.json");  // two oldest dated files went
  EXPECT_EQ(backups.back(), "Kelvora-backup-2020-01-02.json");
}

// A plain file where the main folder belongs makes the write fail. The safe folder is then never
// created, and an empty main path fails too, even with a usable second folder.
TEST_F(AutoBackupTest, AFailedMainWriteIsReportedAndSkipsTheSecondCopy) {
  writeText(root_.path() / "Documents" / "Kelvora-Backups", "a file where the folder should be");

  EXPECT_EQ(autoBackup("{}", folders(), utcMoment(2026, 3, 5, 8, 0)), kAutoBackupFailed);
  EXPECT_FALSE(fs::exists(folders().safe));
  EXPECT_EQ(autoBackup("{}", {fs::path(), folders().safe}, utcMoment(2026, 3, 5, 8, 0)),
            kAutoBackupFailed);
}

// An empty second path means only the main day file is written, and the local folder is never
// created.
TEST_F(AutoBackupTest, WithoutASecondFolderOnlyTheMainFileIsWritten) {
  const BackupFolders onlyMain{folders().backup, fs::path()};
  EXPECT_NE(autoBackup("{}", onlyMain, utcMoment(2026, 3, 5, 8, 0)), kAutoBackupFailed);
  EXPECT_TRUE(fs::exists(folders().backup / "Kelvora-2026-03-05.json"));
  EXPECT_FALSE(fs::exists(root_.path() / "local"));
}

// kelvorAuto finds its folders through the desktop's folder settings; GLib reads them once, at
// the first call, so they are set before anything asks.
TEST(KelvorAuto, WritesIntoTheDocumentsAndLocalDataFolders) {
  TempDir root;
  const fs::path documents = root.path() / "Dokumente";
  // The settings file points Documents at a non-default name, so the assertion shows the settings
  // were read. It also shows no earlier call had already fixed the value.
  writeText(root.path() / "config" / "user-dirs.dirs",
            "XDG_DOCUMENTS_DIR=\"" + documents.string() + "\"\n");
  setenv("HOME", root.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root.path() / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root.path() / "data").c_str(), 1);
  ASSERT_EQ(platform::documentsDir(), documents);

  const std::string message = kelvorAuto("{\"today\":true}");

  const std::string name = "Kelvora-" + localDate(std::time(nullptr)) + ".json";
  EXPECT_TRUE(message.starts_with(
      "نسخة تلقائية يومية محفوظة في: " + (documents / "Kelvora-Backups").string() + " (آخر حفظ "));
  EXPECT_EQ(readText(documents / "Kelvora-Backups" / name), "{\"today\":true}");
  // The second copy goes under XDG_DATA_HOME, in Kelvora-Safe.
  EXPECT_EQ(readText(root.path() / "data" / "Kelvora-Safe" / name), "{\"today\":true}");
  EXPECT_EQ(kelvorAuto("  "), "");
}

// ---- The daily backup in pieces ----

TEST(AutoBackupPieces, JoinsPiecesInOrderAndWritesOnTheLast) {
  // Pieces are joined in index order starting at "0". Pieces before the last answer "", and the
  // last calls the writer once with the joined text and answers what it returns.
  std::vector<std::string> written;
  AutoBackupPieces pieces([&written](const std::string& text) {
    written.push_back(text);
    return std::string("saved");
  });

  EXPECT_EQ(pieces.add("0", "{\"a\":", false), "");
  EXPECT_EQ(pieces.add("1", "[1,2", false), "");
  EXPECT_EQ(pieces.add("2", "]}", true), "saved");
  // A new text starts again at 0 and does not carry the last one's pieces.
  EXPECT_EQ(pieces.add("0", "{}", true), "saved");

  EXPECT_EQ(written, (std::vector<std::string>{"{\"a\":[1,2]}", "{}"}));
}

TEST(AutoBackupPieces, APieceOutOfOrderDropsTheText) {
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, std::string>> before;
    std::string index;
  };
  const std::vector<Case> cases = {
      {"a skipped piece", {{"0", "{"}}, "2"},
      {"a repeated piece", {{"0", "{"}, {"1", "\"a\""}}, "1"},
      {"no first piece", {}, "1"},
      {"not a number", {{"0", "{"}}, "1x"},
      {"an empty number", {{"0", "{"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    int writes = 0;
    // Any index other than the next expected one answers kAutoBackupFailed and drops what was
    // collected. The writer is never called, and the following "1" fails because "0" is expected
    // again.
    AutoBackupPieces pieces([&writes](const std::string&) {
      writes += 1;
      return std::string("saved");
    });
    for (const auto& [index, piece] : c.before) ASSERT_EQ(pieces.add(index, piece, false), "");
    EXPECT_EQ(pieces.add(c.index, "}", true), kAutoBackupFailed);
    // What was collected is gone: the next piece must start a new text.
    EXPECT_EQ(pieces.add("1", "}", true), kAutoBackupFailed);
    EXPECT_EQ(writes, 0);
  }
}

// ---- Replacing files as a whole ----

// While it lives, a write past `bytes` fails half-way with EFBIG, as on a nearly full disk.
class FileSizeLimit {
 public:
  // The hard limit is kept. SIGXFSZ is ignored, so a write past the soft limit fails with EFBIG
  // instead of ending the process. The destructor restores the limit before the handler.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{.rlim_cur = bytes, .rlim_max = saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = SIG_DFL;
};

// The text is over 64 KiB, so under the 4096-byte limit the write breaks part-way. Both files must
// still hold the old text, and the listings must be unchanged, so no temporary file is left. For
// autoBackup this also shows the second copy is skipped.
TEST(AtomicReplace, AWriteThatFailsHalfWayLeavesThePreviousFileAsItWas) {
  const std::string previous = R"({"customers":["old"]})";
  const std::string larger = "{\"customers\":[\"" + std::string(64 * 1024, 'n') + "\"]}";
  struct Case {
    const char* name;
    const char* file;  // in the folder; for autoBackup the day file, also in the second folder
    std::function<bool(const fs::path& folder, const fs::path& second)> write;  // true: written
  };
  const std::time_t now = utcMoment(2026, 3, 5, 8, 0);
  const std::vector<Case> cases = {
      {"kelvorSave", "chosen.json",
       [&](const fs::path& folder, const fs::path&) {
         ScriptedDialog dialog({folder / "chosen.json"});
         return !kelvorSave(dialog, larger, now).empty();
       }},
      {"kelvorExport", "report.xls",
       [&](const fs::path& folder, const fs::path&) {
         ScriptedDialog dialog({folder / "report.xls"});
         return !kelvorExport(dialog, "report.xls", larger).empty();
       }},
      {"autoBackup", "Kelvora-2026-03-05.json",
       [&](const fs::path& folder, const fs::path& second) {
         return autoBackup(larger, {folder, second}, now) != kAutoBackupFailed;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    const fs::path folder = root.path() / "main";
    const fs::path second = root.path() / "second";
    writeText(folder / c.file, previous);
    writeText(second / c.file, previous);
    const auto namesBefore = listNames(folder);
    {
      const FileSizeLimit limit(4096);
      EXPECT_FALSE(c.write(folder, second));
    }
    EXPECT_EQ(readText(folder / c.file), previous);
    EXPECT_EQ(readText(second / c.file), previous);
    EXPECT_EQ(listNames(folder), namesBefore) << "no temporary file is left behind";
    EXPECT_EQ(listNames(second), namesBefore);

    // Without the limit the same write replaces the file whole.
    EXPECT_TRUE(c.write(folder, second));
    EXPECT_EQ(readText(folder / c.file), larger);
    // After the real write the listing is still the same, because the target already existed and
    // no temporary file remains.
    EXPECT_EQ(listNames(folder), namesBefore);
  }
}

// Writing through a symlink replaces the file it points to: the link stays a link, the real file
// holds "new", and nothing else is left beside it.
TEST(AtomicReplace, ALinkedTargetGetsTheBytesAndStaysALink) {
  TempDir root;
  writeText(root.path() / "real" / "backup.json", "old");
  fs::create_directories(root.path() / "links");
  fs::create_symlink(root.path() / "real" / "backup.json", root.path() / "links" / "backup.json");

  EXPECT_TRUE(replaceAtomically(root.path() / "links" / "backup.json", "new"));

  EXPECT_TRUE(fs::is_symlink(root.path() / "links" / "backup.json"));
  EXPECT_EQ(readText(root.path() / "real" / "backup.json"), "new");
  EXPECT_EQ(listNames(root.path() / "real"), std::vector<std::string>{"backup.json"});
}

TEST_F(AutoBackupTest, APruningNeverCountsOrDeletesATemporaryFile) {
  writeOlderBackups(folders().backup, 60);
  // What a crash in the middle of writing today's file leaves behind.
  const fs::path leftover = temporaryNameFor(folders().backup / "Kelvora-2026-03-05.json");
  // The leftover must sit in the backup folder itself; only then does its survival show that
  // pruning skipped it.
  ASSERT_EQ(leftover.parent_path(), folders().backup);
  writeText(leftover, "{\"half\":");

  autoBackup("today", folders(), utcMoment(2026, 3, 5, 8, 0));

  const auto backups = listNames(folders().backup);
  // 60 old files plus today make 61 dated files, so exactly one, 2026-01-04, is pruned. The
  // half-written leftover is kept, is not counted and sorts first.
  ASSERT_EQ(backups.size(), 61u);
  EXPECT_EQ(backups.front(), leftover.filename().string());
  EXPECT_EQ(backups[1], "Kelvora-2026-01-05.json");  // exactly one dated file went
  EXPECT_EQ(backups.back(), "Kelvora-2026-03-05.json");
}

}  // namespace
}  // namespace kv::bridge

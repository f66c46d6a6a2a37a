// A Windows program under Wine that holds an exchange table open with no
// sharing, as the timetabler does while the table is open in it. Wine keeps
// the sharing mode to itself and takes no lock the tables' locking could
// see; what shows is the Wine server holding the file open. A conversion
// must then refuse, naming the table, and leave every file as it was.
//
// One prefix, made once, with the sample school in its drive C for each
// test. Without Wine or Xvfb the test is skipped, and fails when CI=true.
#include "exchange/Error.h"
#include "exchange/NewTableSet.h"
#include "export/ExportRun.h"
#include "formats/OpenFileHolders.h"
#include "tests/support/Process.h"
#include "tests/support/RequiredInCi.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/TempDir.h"
#include "tests/support/XServer.h"
#include "tests/wine/HostRun.h"
#include "tests/wine/WinePrefix.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;
using test::FileSnapshot;
using test::WinePrefix;

const std::string kCli = std::string(LANTREVO_BIN_DIR) + "/lantrevo-cli";

// The files added, removed or changed since before, by name: a failure
// names them instead of printing their bytes.
std::vector<std::string> changedSince(const FileSnapshot& before, const FileSnapshot& after) {
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : before)
        if (auto it = after.find(name); it == after.end() || it->second != bytes) changed.push_back(name);
    for (const auto& [name, bytes] : after)
        if (!before.contains(name)) changed.push_back(name);
    return changed;
}

// The Windows program holding one file, for as long as this object lasts;
// with later, it opens the file only when told (tell()) and appends "!".
class WindowsHolder {
public:
    WindowsHolder(const WinePrefix& prefix, const QString& windowsPath, bool later = false) {
        QStringList arguments{windowsPath};
        if (later) arguments.prepend(QStringLiteral("--later"));
        prefix.start(process_, QStringLiteral("C:\\Lantrevo\\ShareModeHolder.exe"), arguments,
                     prefix.environment());
    }
    ~WindowsHolder() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(10000);
    }
    WindowsHolder(const WindowsHolder&) = delete;
    WindowsHolder& operator=(const WindowsHolder&) = delete;

    // Waits for the line the holder prints; false when it ended, or the
    // time ran out, without it.
    bool waitFor(const QByteArray& line) {
        const QDeadlineTimer deadline(test::kWineWaitMs);
        for (;;) {
            const bool ended = process_.state() == QProcess::NotRunning;
            output_ += process_.readAllStandardOutput();
            for (const QByteArray& seen : output_.split('\n'))
                if (seen.trimmed() == line) return true;
            if (ended || deadline.hasExpired()) return false;
            process_.waitForReadyRead(50);
        }
    }
    // Ends its standard input: it closes the file and ends.
    void release() { process_.closeWriteChannel(); }
    // Tells a holder started with later to open its file now.
    void tell() {
        process_.write("go\n");
        process_.waitForBytesWritten(5000);
    }
    QString output() const { return QString::fromLocal8Bit(output_); }

private:
    QProcess process_;
    QByteArray output_;
};

class TablesHeldByWindowsProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QStringList missing;
        if (const QString tools = test::missingWineTools(server().display()); !tools.isEmpty())
            missing << tools;
        if (!fs::exists(LANTREVO_SHARE_MODE_HOLDER)) missing << QStringLiteral(LANTREVO_SHARE_MODE_HOLDER);
        if (!missing.isEmpty()) {
            missing_ = "missing " + missing.join(QStringLiteral(", ")).toStdString();
            return;
        }
        directory_ = std::make_unique<test::TempDir>();
        prefix_ = std::make_unique<WinePrefix>(directory_->path(), server().display());
        if (!prefix_->error().isEmpty()) {
            missing_ = "no Wine prefix: " + prefix_->error().toStdString();
            return;
        }
        fs::copy_file(LANTREVO_SHARE_MODE_HOLDER, prefix_->launcherDirectory() / "ShareModeHolder.exe");
    }
    static void TearDownTestSuite() {
        prefix_.reset();
        directory_.reset();
    }

    void SetUp() override {
        if (!missing_.empty()) LANTREVO_GTEST_MISSING(missing_);
        freshExchange();
    }

    // The sample school as it comes, whatever a run before did to it.
    static void freshExchange() {
        fs::remove_all(exchange());
        fs::copy(fs::path(LANTREVO_EXAMPLES_DIR) / "drive_c" / "MTEMP", exchange(),
                 fs::copy_options::recursive);
    }

    static fs::path exchange() { return prefix().driveC() / "MTEMP"; }
    static fs::path document() { return exchange() / "SAGA" / "escola.xml"; }
    static FileSnapshot snapshot() { return test::snapshotFiles(exchange()); }
    static test::ProcessResult cli(const std::string& verb) {
        return test::runProcess({kCli, verb, document().string(), "--exchange", exchange().string()},
                                {{"LC_ALL", "C"}});
    }
    static const WinePrefix& prefix() { return *prefix_; }

private:
    static const test::XServer& server() {
        static const test::XServer instance;
        return instance;
    }
    static std::unique_ptr<test::TempDir> directory_;
    static std::unique_ptr<WinePrefix> prefix_;
    static std::string missing_;
};

std::unique_ptr<WinePrefix> TablesHeldByWindowsProgramTest::prefix_;
std::unique_ptr<test::TempDir> TablesHeldByWindowsProgramTest::directory_;
std::string TablesHeldByWindowsProgramTest::missing_;

TEST_F(TablesHeldByWindowsProgramTest, TheWineServerIsSeenHoldingTheTableUntilItIsClosed) {
    const fs::path table = exchange() / "DIASHORAST.DBF";
    WindowsHolder holder(prefix(), QStringLiteral("C:\\MTEMP\\DIASHORAST.DBF"));
    ASSERT_TRUE(holder.waitFor("held")) << holder.output().toStdString();

    const auto holders = findOpenFileHolders({table, exchange() / "SOLUC.DBF"});
    ASSERT_FALSE(holders.empty());
    for (const OpenFileHolder& h : holders) {
        SCOPED_TRACE(h.program + " " + std::to_string(h.pid));
        EXPECT_EQ(h.file, table);
    }
    EXPECT_TRUE(
        std::any_of(holders.begin(), holders.end(), [](const OpenFileHolder& h) { return h.wineServer; }));

    holder.release();
    ASSERT_TRUE(holder.waitFor("closed")) << holder.output().toStdString();
    EXPECT_TRUE(findOpenFileHolders({table}).empty());
}

// The export replaces DIASHORAST.DBF among others; the import reads SOLUC.DBF
// and rewrites the document.
TEST_F(TablesHeldByWindowsProgramTest, TheConversionsRefuseWhileAWindowsProgramHoldsATable) {
    const struct {
        const char* verb;
        const char* table;
    } cases[] = {{"exportar", "DIASHORAST.DBF"}, {"importar", "SOLUC.DBF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verb);
        freshExchange();
        WindowsHolder holder(prefix(), QStringLiteral("C:\\MTEMP\\") + QString::fromLatin1(c.table));
        ASSERT_TRUE(holder.waitFor("held")) << holder.output().toStdString();
        const FileSnapshot before = snapshot();

        const test::ProcessResult r = cli(c.verb);
        EXPECT_EQ(r.exitStatus, 1) << r.out;
        EXPECT_NE(
            r.err.find("La tabla " + std::string(c.table) +
                       " está en uso por un programa de Windows (como Merivane): ciérrela allí y vuelva a "
                       "intentarlo"),
            std::string::npos)
            << r.err;
        EXPECT_EQ(changedSince(before, snapshot()), std::vector<std::string>{});
    }
}

// A friendly Windows program (sharing reading and writing, taking no lock)
// that opens a table after the export held it, just before the first
// rename. The run's lease on the table makes Wine refuse the open, as
// Windows refuses a file another program has in use (a sharing violation):
// the program writes nothing into a table the export then replaces, and the
// export, which nobody else has the table open against, completes.
WindowsHolder* lateOpener = nullptr;

void tellTheWindowsProgramBeforeTheFirstRename(std::size_t rename) {
    if (rename != 0 || !lateOpener) return;
    lateOpener->tell();
    lateOpener->waitFor("closed");
}

TEST_F(TablesHeldByWindowsProgramTest, AWindowsProgramThatOpensATableDuringAnExportIsRefusedAndLosesNothing) {
    const fs::path table = exchange() / "ASIGNOMT.DBF";
    WindowsHolder holder(prefix(), QStringLiteral("C:\\MTEMP\\ASIGNOMT.DBF"), true);
    // Started, and waiting for its line, before the export begins.
    QThread::msleep(1000);

    Session session;
    session.exchangeOverride = exchange();
    test::ScriptedFrontend frontend;
    frontend.nextFile = document().string();
    lateOpener = &holder;
    setRenameFaultHook(tellTheWindowsProgramBeforeTheFirstRename);
    std::string message = "(sin error)";
    try {
        runExport(session, frontend);
    } catch (const Error& e) {
        message = e.what();
    }
    setRenameFaultHook(nullptr);
    lateOpener = nullptr;

    // ERROR_SHARING_VIOLATION.
    EXPECT_NE(holder.output().indexOf(QStringLiteral("failed=32")), -1) << holder.output().toStdString();
    EXPECT_EQ(message, "(sin error)");
    EXPECT_EQ(frontend.messages, std::vector<std::string>{"Proceso finalizado"});
    EXPECT_NE(test::readFile(table).back(), '!');
    for (const auto& entry : fs::directory_iterator(exchange()))
        EXPECT_EQ(entry.path().filename().string().find("lantrevo"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace lantrevo

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

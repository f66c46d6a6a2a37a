// Runs that meet a hostile machine: a disk that fills up, files and
// directories the user may not write, tables another program holds. Each
// stops with a message that names the file or table, changes nothing it was
// not meant to change, and leaves no temporary file behind.
#include "bench/SchoolGenerator.h"
#include "exchange/Table.h"
#include "export/ExportRun.h"
#include "formats/AtomicFile.h"
#include "formats/DbfFile.h"
#include "formats/FileLock.h"
#include "import/ImportRun.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RequiredInCi.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/SimulatedTimetabler.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;
using Snapshot = test::FileSnapshot;

const char* const kTables[] = {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "ASIGT", "DIASHORAST"};

Snapshot snapshot(const fs::path& dir) { return test::snapshotFiles(dir); }

std::vector<std::string> temporariesIn(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".lantrevo-tmp") != std::string::npos)
            found.push_back(entry.path().filename().string());
    return found;
}

std::size_t rowsOf(const fs::path& dir, const std::string& table) {
    Table t(dir, table, Table::Access::Shared);
    t.open();
    return t.rowCount();
}

struct FaultFixture : ::testing::Test {
    TempDir tmp;
    fs::path exchange = tmp / "MTEMP";
    fs::path document = tmp / "saga.xml";
    Session session;
    test::ScriptedFrontend frontend;

    FaultFixture() {
        fs::create_directory(exchange);
        session.exchangeOverride = exchange;
        writeFile(document, bench::generateSchool(1));
    }

    ExportReport exportDocument() {
        frontend.nextFile = document.string();
        return runExport(session, frontend);
    }
    ImportReport importDocument() {
        frontend.nextFile = document.string();
        return runImport(session, frontend);
    }
    // The exchange directory as the timetabler leaves it for an import.
    void prepareImport() {
        ASSERT_TRUE(exportDocument().completed);
        test::placeLessons(exchange);
    }
    // What a run in a child reports: its Error's message.
    std::string exportInChild(const std::function<void()>& setUp = {}) {
        return inChild(setUp, [&] { exportDocument(); });
    }
    std::string importInChild(const std::function<void()>& setUp = {}) {
        return inChild(setUp, [&] { importDocument(); });
    }
    static std::string inChild(const std::function<void()>& setUp, const std::function<void()>& run) {
        const test::ChildResult result = test::runInChild([&] {
            if (setUp) setUp();
            run();
        });
        if (result.exitCode == test::kChildSetupFailed) return "(setup failed)";
        EXPECT_EQ(result.exitCode, 0) << result.report;
        return result.report;
    }
    // The message of the Error that run throws; the run must leave the status
    // and the cursor as they were.
    std::string errorOf(const std::function<void()>& run) {
        try {
            run();
        } catch (const Error& e) {
            EXPECT_EQ(frontend.busyDepth, 0);
            return e.what();
        }
        return test::kNoError;
    }
};

// ------------------------------------------------------------- full disk

// A file size limit makes writes fail with EFBIG part of the way through, as
// a disk that fills up does with ENOSPC.
void limitFileSize(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(test::kChildSetupFailed);
}

TEST_F(FaultFixture, ExportOnAFullDiskStopsAtTheTableThatDoesNotFitAndKeepsTheOldOnes) {
    // The sizes of a complete export, made elsewhere.
    const fs::path reference = tmp / "reference";
    fs::create_directory(reference);
    session.exchangeOverride = reference;
    ASSERT_TRUE(exportDocument().completed);
    std::map<std::string, std::uintmax_t> size;
    for (const char* t : kTables) size[t] = fs::file_size(reference / (std::string(t) + ".DBF"));
    // ASIGT is the largest: the four catalogues fit below the limit, it does not.
    std::uintmax_t catalogues = 0;
    for (const char* t : {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST"})
        catalogues = std::max(catalogues, size[t]);
    ASSERT_LT(catalogues + 4096, size["ASIGT"]);

    // The tables of another school, the timetabler's answer included.
    session.exchangeOverride = exchange;
    const std::string document = readFile(this->document);
    writeFile(this->document, bench::generateSchool(1, 2));
    prepareImport();
    writeFile(this->document, document);
    const Snapshot before = snapshot(exchange);

    const std::string message = exportInChild([&] { limitFileSize((catalogues + size["ASIGT"]) / 2); });
    EXPECT_EQ(message, "No se puede guardar la tabla ASIGT: '" + (exchange / "ASIGT.DBF").string() +
                           "' supera el tamaño máximo de archivo permitido");

    // The four new catalogues were complete, but they do not replace the old
    // ones without ASIGT: every old table is there byte for byte, and no
    // temporary file.
    EXPECT_TRUE(snapshot(exchange) == before) << "the exchange directory changed";
    EXPECT_TRUE(temporariesIn(exchange).empty());
}

TEST_F(FaultFixture, ImportOnAFullDiskLeavesTheDocumentByteForByte) {
    prepareImport();
    const std::string original = readFile(document);
    const Snapshot tables = snapshot(exchange);

    // Room for a document the size of the old one, not for the new one.
    const std::string message = importInChild([&] { limitFileSize(original.size()); });
    EXPECT_EQ(message, "No se puede guardar el archivo '" + document.string() +
                           "': el archivo supera el tamaño máximo permitido");
    EXPECT_TRUE(readFile(document) == original) << "changed";
    EXPECT_TRUE(temporariesIn(tmp.path()).empty());
    EXPECT_TRUE(snapshot(exchange) == tables) << "the exchange directory changed";
}

// ------------------------------------------------------------ permissions

// Root ignores permissions: the runs below happen in a child that has become
// "nobody" (a user who is not root runs them as itself), below a temporary
// directory opened up to it.
struct PermissionFixture : FaultFixture {
    PermissionFixture() { fs::permissions(tmp.path(), fs::perms::all); }

    // Makes path nobody's own (when root can), with mode.
    static void giveTo(const fs::path& path, mode_t mode) {
        if (::geteuid() == 0 && ::chown(path.c_str(), 65534, 65534) != 0) FAIL() << "chown " << path;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }
    std::string asNobody(const std::function<void()>& run) {
        return inChild(
            [] {
                if (!test::becomeNobody()) ::_exit(test::kChildSetupFailed);
            },
            run);
    }
    static bool couldNotRun(const std::string& message) { return message == "(setup failed)"; }
};

TEST_F(PermissionFixture, ImportRefusesAReadOnlyDocument) {
    prepareImport();
    const std::string original = readFile(document);
    giveTo(document, 0444);

    const std::string message = asNobody([&] { importDocument(); });
    if (couldNotRun(message)) LANTREVO_GTEST_MISSING("cannot become nobody here");
    EXPECT_EQ(message,
              "No se puede guardar el archivo '" + document.string() + "': el archivo es de solo lectura");
    EXPECT_TRUE(readFile(document) == original) << "changed";
    EXPECT_TRUE(temporariesIn(tmp.path()).empty());

    // Root is refused the same, as a read-only file is read-only for all.
    EXPECT_EQ(errorOf([&] { importDocument(); }), message);
    EXPECT_TRUE(readFile(document) == original) << "changed";
}

TEST_F(PermissionFixture, ImportIntoADirectoryItCannotWriteLeavesTheDocument) {
    prepareImport();
    const fs::path locked = tmp / "locked";
    fs::create_directory(locked);
    const fs::path inside = locked / "saga.xml";
    fs::copy_file(document, inside);
    document = inside;
    const std::string original = readFile(document);
    giveTo(document, 0644);  // the file itself may be written
    giveTo(locked, 0555);

    const std::string message = asNobody([&] { importDocument(); });
    if (couldNotRun(message)) LANTREVO_GTEST_MISSING("cannot become nobody here");
    // The new document is written beside the old one first, which the
    // directory does not allow.
    EXPECT_EQ(message, "No se puede guardar el archivo '" + document.string() + "': permiso denegado");
    EXPECT_TRUE(readFile(document) == original) << "changed";
    EXPECT_TRUE(temporariesIn(locked).empty());
}

TEST_F(PermissionFixture, ExportIntoAnExchangeDirectoryItCannotWriteChangesNothing) {
    ASSERT_TRUE(exportDocument().completed);
    const Snapshot before = snapshot(exchange);
    // The tables themselves may be written: only the directory stands in the way.
    for (const auto& entry : fs::directory_iterator(exchange)) giveTo(entry.path(), 0644);
    giveTo(exchange, 0555);

    const std::string message = asNobody([&] { exportDocument(); });
    if (couldNotRun(message)) LANTREVO_GTEST_MISSING("cannot become nobody here");
    EXPECT_EQ(message, "No se puede crear la tabla ASIGNOMT: no se puede escribir '" +
                           (exchange / "ASIGNOMT.DBF").string() + "': permiso denegado");
    EXPECT_TRUE(snapshot(exchange) == before) << "the exchange directory changed";
}

TEST_F(FaultFixture, ExportRefusesAReadOnlyTableBeforeAnythingChanges) {
    // A read-only table (as Windows marks a file) cannot be deleted there; the
    // export must not replace the tables before it and then stop at it.
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"ASIGNOMT.DBF", "La tabla ASIGNOMT es de solo lectura"},
        {"PROFT.DBF", "La tabla PROFT es de solo lectura"},
        {"diashorast.dbf", "La tabla DIASHORAST es de solo lectura"},  // a second spelling
    };
    ASSERT_TRUE(exportDocument().completed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path readOnly = exchange / c.file;
        if (!fs::exists(readOnly)) fs::copy_file(exchange / "DIASHORAST.DBF", readOnly);
        ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
        const Snapshot before = snapshot(exchange);

        EXPECT_EQ(errorOf([&] { exportDocument(); }), c.message);
        EXPECT_TRUE(snapshot(exchange) == before) << "the exchange directory changed";
        ASSERT_EQ(::chmod(readOnly.c_str(), 0644), 0);
        if (c.file == std::string("diashorast.dbf")) fs::remove(readOnly);
    }
    EXPECT_TRUE(exportDocument().completed);
}

TEST_F(PermissionFixture, ExportRefusesATableThisUserMayNotWrite) {
    if (::geteuid() != 0) LANTREVO_GTEST_MISSING("only root can give the tables to another user");
    ASSERT_TRUE(exportDocument().completed);
    // The directory is the user's, the tables another user's (root's).
    giveTo(exchange, 0755);
    const Snapshot before = snapshot(exchange);

    const std::string message = asNobody([&] { exportDocument(); });
    if (couldNotRun(message)) LANTREVO_GTEST_MISSING("cannot become nobody here");
    EXPECT_EQ(message, "La tabla ASIGNOMT es de solo lectura");
    EXPECT_TRUE(snapshot(exchange) == before) << "the exchange directory changed";
}

TEST_F(PermissionFixture, UnreadableInputsStopTheRunsBeforeAnythingChanges) {
    prepareImport();
    const std::string original = readFile(document);
    const Snapshot tables = snapshot(exchange);

    // The document: neither run can load it, and the export deletes no table.
    ASSERT_EQ(::chmod(document.c_str(), 0), 0);
    for (const bool exporting : {true, false}) {
        SCOPED_TRACE(exporting ? "export" : "import");
        const std::string message =
            asNobody([&] { exporting ? (void)exportDocument() : (void)importDocument(); });
        if (couldNotRun(message)) LANTREVO_GTEST_MISSING("cannot become nobody here");
        EXPECT_EQ(message, "No se puede leer el archivo '" + document.string() + "': permiso denegado");
        EXPECT_TRUE(snapshot(exchange) == tables) << "the exchange directory changed";
    }
    ASSERT_EQ(::chmod(document.c_str(), 0644), 0);
    EXPECT_TRUE(readFile(document) == original) << "changed";

    // The timetabler's solution.
    const fs::path soluc = exchange / "SOLUC.DBF";
    ASSERT_EQ(::chmod(soluc.c_str(), 0), 0);
    EXPECT_EQ(asNobody([&] { importDocument(); }),
              "No se puede abrir '" + soluc.string() + "': permiso denegado");
    ASSERT_EQ(::chmod(soluc.c_str(), 0644), 0);
    EXPECT_TRUE(readFile(document) == original) << "changed";
    EXPECT_TRUE(snapshot(exchange) == tables) << "the exchange directory changed";
}

// ------------------------------------------------------------------ locks

// Another process that has opened table exclusively, as the timetabler does.
test::HeldByAnotherProcess holdTable(const fs::path& dir, const std::string& table) {
    return test::HeldByAnotherProcess([&](const std::function<void()>& wait) {
        Table held(dir, table, Table::Access::Exclusive);
        held.open();
        wait();
    });
}

TEST_F(FaultFixture, TableHeldByAnotherProcessStopsBothRunsUntilReleased) {
    prepareImport();
    const std::string original = readFile(document);
    const std::string groups = readFile(exchange / "GRUPOST.DBF");
    {
        auto holder = holdTable(exchange, "GRUPOST");
        ASSERT_TRUE(holder.holding());

        EXPECT_EQ(errorOf([&] { exportDocument(); }), "La tabla GRUPOST está en uso por otro programa");
        EXPECT_TRUE(readFile(exchange / "GRUPOST.DBF") == groups) << "changed";

        EXPECT_EQ(errorOf([&] { importDocument(); }), "La tabla GRUPOST está en uso por otro programa");
        EXPECT_TRUE(readFile(document) == original) << "changed";
    }
    // Neither failed run kept anything: both work now, in this process.
    EXPECT_TRUE(exportDocument().completed);
    test::placeLessons(exchange);
    EXPECT_TRUE(importDocument().completed);
    EXPECT_FALSE(readFile(document) == original) << "the import did not save";
}

TEST_F(FaultFixture, ImportStoppedMidwayReleasesEveryTableItTook) {
    prepareImport();
    const std::string original = readFile(document);
    {
        // The import takes DIASHORAST and GRUPOST, then stops at SOLUC.
        auto holder = holdTable(exchange, "SOLUC");
        ASSERT_TRUE(holder.holding());
        EXPECT_EQ(errorOf([&] { importDocument(); }), "La tabla SOLUC está en uso por otro programa");
        EXPECT_TRUE(readFile(document) == original) << "changed";

        // Locks belong to open files, so this process can take a table again
        // only if the failed run let it go.
        for (const char* t : kTables) {
            SCOPED_TRACE(t);
            Table table(exchange, t, Table::Access::Exclusive);
            EXPECT_NO_THROW(table.open());
        }
    }
    EXPECT_TRUE(importDocument().completed);
}

TEST_F(FaultFixture, ExportMeetingAnotherProgramsSaveOfATableLeavesItsFileAlone) {
    ASSERT_TRUE(exportDocument().completed);
    // Another instance is halfway through writing GRUPOST: it holds the table
    // and its temporary file, which is open and locked.
    const fs::path table = exchange / "GRUPOST.DBF";
    const fs::path theirs = exchange / ".GRUPOST.DBF.lantrevo-tmp-Other1";
    const std::string halfWritten = "rows of another program's save";
    const std::string before = readFile(table);
    {
        test::HeldByAnotherProcess saver([&](const std::function<void()>& wait) {
            const int tableFd = ::open(table.c_str(), O_RDWR);
            const int fd = ::open(theirs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (tableFd < 0 || !tryLock(tableFd, LockMode::Exclusive) || fd < 0 ||
                !tryLock(fd, LockMode::Exclusive) ||
                ::write(fd, halfWritten.data(), halfWritten.size()) != ssize_t(halfWritten.size()))
                throw std::runtime_error("cannot play the other program");
            wait();
        });
        ASSERT_TRUE(saver.holding());

        EXPECT_EQ(errorOf([&] { exportDocument(); }), "La tabla GRUPOST está en uso por otro programa");
        EXPECT_TRUE(readFile(theirs) == halfWritten) << "changed";
        EXPECT_TRUE(readFile(table) == before) << "changed";
    }
    // That program died without finishing: the next export takes its file
    // away with the rest.
    EXPECT_TRUE(exportDocument().completed);
    EXPECT_TRUE(temporariesIn(exchange).empty());
    EXPECT_GT(rowsOf(exchange, "GRUPOST"), 0u);
}

TEST_F(FaultFixture, SaveRunningInAnotherProcessKeepsItsTemporaryUntilThatProcessDies) {
    ASSERT_TRUE(exportDocument().completed);
    const fs::path table = exchange / "GRUPOST.DBF";
    const std::string before = readFile(table);
    {
        // Another instance is halfway through an atomic save of GRUPOST, then
        // dies (no destructor runs, so its temporary file stays behind).
        test::HeldByAnotherProcess saver([&](const std::function<void()>& wait) {
            AtomicFile save(table);
            save.write("half of a table");
            wait();
            ::_exit(0);
        });
        ASSERT_TRUE(saver.holding());
        const std::vector<std::string> theirs = temporariesIn(exchange);
        ASSERT_EQ(theirs.size(), 1u);

        removeAbandonedTemporaries(exchange);
        removeAbandonedTemporaries(exchange, "GRUPOST.DBF");
        {
            AtomicFile ours(table);  // cleans up before it starts
            EXPECT_EQ(temporariesIn(exchange).size(), 2u);
        }
        EXPECT_EQ(temporariesIn(exchange), theirs);
        EXPECT_EQ(readFile(exchange / theirs[0]), "half of a table");
    }
    removeAbandonedTemporaries(exchange);
    EXPECT_TRUE(temporariesIn(exchange).empty());
    EXPECT_TRUE(readFile(table) == before) << "changed";
}

// ------------------------------------------- locks of programs under Wine

// A Windows program under Wine locks byte ranges of a file with fcntl record
// locks (or, in other programs, lockf): never the whole file.
enum class TheirLock { WriteRangeInFile, WriteRangePastEnd, ReadRange, Lockf };

const char* nameOf(TheirLock kind) {
    switch (kind) {
    case TheirLock::WriteRangeInFile:
        return "fcntl F_WRLCK on bytes 0-31";
    case TheirLock::WriteRangePastEnd:
        return "fcntl F_WRLCK on one byte at 0x7FFFFFFE";
    case TheirLock::ReadRange:
        return "fcntl F_RDLCK on one byte at 0x7FFFFFFE";
    case TheirLock::Lockf:
        return "lockf on 4 bytes at 8";
    }
    return "";
}

// A process's name, as the run names a program that holds a table.
std::string programName(pid_t pid) {
    std::string name = readFile("/proc/" + std::to_string(pid) + "/comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

// Takes their lock on fd (open for reading and writing) without waiting.
bool takeTheirLock(int fd, TheirLock kind) {
    if (kind == TheirLock::Lockf) return ::lseek(fd, 8, SEEK_SET) == 8 && ::lockf(fd, F_TLOCK, 4) == 0;
    struct flock range {};
    range.l_type = kind == TheirLock::ReadRange ? F_RDLCK : F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = kind == TheirLock::WriteRangeInFile ? 0 : 0x7FFFFFFE;
    range.l_len = kind == TheirLock::WriteRangeInFile ? 32 : 1;
    return ::fcntl(fd, F_SETLK, &range) == 0;
}

const TheirLock kTheirLocks[] = {TheirLock::WriteRangeInFile, TheirLock::WriteRangePastEnd,
                                 TheirLock::ReadRange, TheirLock::Lockf};

TEST_F(FaultFixture, ByteRangeLockOfAWindowsProgramStopsTheImport) {
    prepareImport();
    const std::string original = readFile(document);
    const fs::path soluc = exchange / "SOLUC.DBF";
    for (const TheirLock kind : kTheirLocks) {
        SCOPED_TRACE(nameOf(kind));
        {
            test::HeldByAnotherProcess timetabler([&](const std::function<void()>& wait) {
                const int fd = ::open(soluc.c_str(), O_RDWR);
                if (fd < 0 || !takeTheirLock(fd, kind))
                    throw std::runtime_error("cannot play the timetabler");
                wait();
            });
            ASSERT_TRUE(timetabler.holding());
            // A reader's lock lets the import, a reader too, take the table,
            // but the program holds it open all the same: it is not read.
            const std::string expected = kind == TheirLock::ReadRange
                                             ? "La tabla SOLUC.DBF está en uso por otro programa (" +
                                                   programName(timetabler.pid()) + ", proceso " +
                                                   std::to_string(timetabler.pid()) + ")"
                                             : "La tabla SOLUC está en uso por otro programa";
            EXPECT_EQ(errorOf([&] { importDocument(); }), expected);
            EXPECT_TRUE(readFile(document) == original) << "changed";
        }
    }
    EXPECT_TRUE(importDocument().completed);
    EXPECT_FALSE(readFile(document) == original) << "the import did not save";
}

TEST_F(FaultFixture, TableWeHoldKeepsOutTheByteRangeLocksOfAWindowsProgram) {
    prepareImport();
    const fs::path soluc = exchange / "SOLUC.DBF";
    // Whether another process gets its lock on SOLUC, tried in a child.
    const auto theyGet = [&](TheirLock kind) {
        const test::ChildResult result = test::runInChild([&] {
            const int fd = ::open(soluc.c_str(), O_RDWR);
            if (fd < 0) ::_exit(test::kChildSetupFailed);
            ::_exit(takeTheirLock(fd, kind) ? 0 : 1);
        });
        EXPECT_NE(result.exitCode, test::kChildSetupFailed);
        return result.exitCode == 0;
    };
    using A = Table::Access;
    struct Case {
        A access;
        TheirLock kind;
        bool granted;
    };
    const Case cases[] = {
        {A::Exclusive, TheirLock::WriteRangeInFile, false},
        {A::Exclusive, TheirLock::WriteRangePastEnd, false},
        {A::Exclusive, TheirLock::ReadRange, false},
        {A::Exclusive, TheirLock::Lockf, false},
        {A::Shared, TheirLock::WriteRangeInFile, false},
        {A::Shared, TheirLock::WriteRangePastEnd, false},
        {A::Shared, TheirLock::ReadRange, true},
        {A::Shared, TheirLock::Lockf, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.access == A::Shared ? "shared, " : "exclusive, ") + nameOf(c.kind));
        Table held(exchange, "SOLUC", c.access);
        held.open();
        EXPECT_EQ(theyGet(c.kind), c.granted);
        held.close();
        EXPECT_TRUE(theyGet(c.kind)) << "still kept out after close";
    }
}

}  // namespace
}  // namespace lantrevo

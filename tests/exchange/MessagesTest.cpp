// The person's words where the services meet situations that the other
// tests reach only in passing: the exchange directory missing from a drive C
// that was chosen, a replacement of tables that cannot go on, a path that is
// a socket and a binary column that cannot be written.
#include "exchange/DriveCSetting.h"
#include "exchange/DriveMapping.h"
#include "exchange/Error.h"
#include "exchange/FileErrors.h"
#include "exchange/ReplacementRecord.h"
#include "exchange/RunSteps.h"
#include "exchange/Session.h"
#include "exchange/Table.h"
#include "formats/FileLock.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;
using test::writeFile;

std::string errorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

std::string temporaryOf(const std::string& table) { return "." + table + ".lantrevo-tmp-Ab12Cd"; }

std::string recordOf(const std::string& temporary, const std::string& table) {
    return "lantrevo: sustitucion de tablas 1\n" + temporary + "\t" + table + "\nfin\n";
}

TEST(MessagesTest, AnExchangeDirectoryMissingFromTheChosenDriveCSaysWhereItCameFromAndHowToChooseAnother) {
    TempDir home;
    ScopedEnv homeVariable{"HOME", home.path().string()};
    ScopedEnv config{"XDG_CONFIG_HOME", std::nullopt};
    const fs::path settings = home / ".config/lantrevo/lantrevo.conf";
    const fs::path prefix = home / "prefix";
    fs::create_directories(prefix / "drive_c");
    fs::create_directories(home / "set");
    saveDriveCSetting(home / "set");

    struct Case {
        std::optional<std::string> driveCVariable, winePrefix;
        fs::path driveC;
        std::string message;
    } cases[] = {
        {(home / "drive").string(), std::nullopt, home / "drive",
         " (unidad C de la variable LANTREVO_DRIVE_C). Corrija la variable LANTREVO_DRIVE_C (la carpeta "
         "drive_c de Wine que tiene MTEMP), o quítela."},
        {std::nullopt, prefix.string(), prefix / "drive_c",
         " (unidad C de la variable WINEPREFIX). Corrija la variable WINEPREFIX (el prefijo de Wine del "
         "programa de horarios), o quítela, o indique la unidad C con la variable LANTREVO_DRIVE_C."},
        {std::nullopt, std::nullopt, home / "set",
         " (unidad C del ajuste drive_c de '" + settings.string() +
             "'). Indique la unidad C (la carpeta drive_c de Wine que tiene MTEMP) con 'lantrevo-cli "
             "configurar "
             "--unidad-c RUTA', que la guarda en '" +
             settings.string() + "', o con la variable LANTREVO_DRIVE_C."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driveC.string());
        ScopedEnv drive{"LANTREVO_DRIVE_C", c.driveCVariable};
        ScopedEnv wine{"WINEPREFIX", c.winePrefix};
        try {
            Session().exchangeDirectory();
            ADD_FAILURE() << "no error";
        } catch (const DriveCNotFound& e) {
            EXPECT_EQ(std::string(e.what()), "No existe el directorio de intercambio '" +
                                                 (c.driveC / "MTEMP").string() + "'" + c.message);
        }
    }
}

TEST(MessagesTest, AReplacementThatCannotGoOnSaysWhyAndChangesNothingElse) {
    TempDir dir;
    const fs::path record = dir / std::string(kReplacementRecordName);

    // The record cannot be written where the tables' directory has gone.
    const fs::path gone = dir / "gone";
    EXPECT_EQ(errorOf([&] { ReplacementRecord(gone, {}); }),
              "No se pueden sustituir las tablas: " + writeFailure(ENOENT, gone / kReplacementRecordName));

    // Another run holds its record while it renames.
    {
        writeFile(record, recordOf(temporaryOf("PROFT.DBF"), "PROFT.DBF"));
        const UniqueFd live = openLocked(record, LockMode::Exclusive);
        ASSERT_TRUE(live);
        EXPECT_EQ(errorOf([&] { finishInterruptedReplacement(dir.path()); }),
                  "Las tablas de '" + dir.path().string() +
                      "' están en uso por otra conversión, que las está sustituyendo");
    }

    // A rename the record lists cannot be done: the table's name is taken by
    // a folder that is not empty.
    writeFile(dir / temporaryOf("SOLUC.DBF"), "new solution");
    fs::create_directories(dir / "SOLUC.DBF" / "inside");
    writeFile(record, recordOf(temporaryOf("SOLUC.DBF"), "SOLUC.DBF"));
    EXPECT_EQ(errorOf([&] { finishInterruptedReplacement(dir.path()); }),
              "No se puede completar la sustitución de la tabla SOLUC.DBF: " +
                  writeFailure(EISDIR, dir / "SOLUC.DBF"));
    EXPECT_TRUE(replacementPending(dir.path()));
    EXPECT_TRUE(fs::exists(dir / temporaryOf("SOLUC.DBF")));
    fs::remove(record);

    // A crashed run leaves a new record after every attempt to finish one:
    // the run gives up after three.
    int holds = 0;
    EXPECT_EQ(errorOf([&] {
                  FinishedReplacement finished;
                  holdWholeSet(dir.path(), finished, [&] {
                      ++holds;
                      writeFile(record, "lantrevo: sustitucion de tablas 1\nfin\n");
                  });
              }),
              "Las tablas de intercambio están a medio sustituir y no se ha podido completar la sustitución: "
              "vuelva a intentarlo");
    EXPECT_EQ(holds, 3);
}

TEST(MessagesTest, ASocketChosenAsTheDocumentIsASpecialFile) {
    TempDir dir;
    const fs::path path = dir / "saga.xml";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    const DocumentPath found = examineDocumentPath(path.string());
    ::close(fd);
    EXPECT_EQ(found.kind, DocumentPathKind::Other);
    EXPECT_EQ(noDocumentMessage(path.string(), found),
              "'" + path.string() + "' es un archivo especial, no un documento de SAGA");
}

TEST(MessagesTest, ABinaryColumnIsNotWrittenAndNamesItsType) {
    TempDir dir;
    // Our engine writes no binary columns, so the table is written by hand:
    // a dBase III header with one 4-byte integer column "CANT" and no rows.
    std::string bytes(32, '\0');
    bytes[0] = 0x03;
    bytes[8] = 32 + 32 + 1;  // header length
    bytes[10] = 1 + 4;       // record length: the deletion flag and the column
    std::string field(32, '\0');
    field.replace(0, 4, "CANT");
    field[11] = 'I';
    field[16] = 4;
    bytes += field + '\r' + '\x1a';
    writeFile(dir / "CUENTA.DBF", bytes);

    Table table(dir.path(), "CUENTA", Table::Access::Exclusive);
    table.open();
    const Table::Column column = table.column("CANT");
    Table::NewRow row = table.appendRow();
    const std::string message =
        "No se puede escribir en el campo 'CANT' de CUENTA: tipo de campo 'I' no admitido";
    EXPECT_EQ(errorOf([&] { row.setText(column, "3"); }), message);
    EXPECT_EQ(errorOf([&] { row.setNumber(column, 3); }), message);
}

}  // namespace
}  // namespace lantrevo

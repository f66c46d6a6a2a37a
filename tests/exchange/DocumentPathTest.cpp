// The document a run is given, when it names no regular file: the person is
// told the path and what it is, nothing is opened (a FIFO would hang the
// run), and a run started by the host ends with its no-file status.
#include "exchange/RunSteps.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace lantrevo {
namespace {

namespace fs = std::filesystem;

TEST(DocumentPathTest, APathThatIsNoDocumentIsNamedWithWhatItIs) {
    test::TempDir tmp;
    const std::string dir = tmp.path().string();
    test::writeFile(tmp / "saga.xml", "<document/>");
    ASSERT_EQ(::mkfifo((tmp / "pipe.xml").c_str(), 0644), 0);
    fs::create_directory(tmp / "folder.xml");
    fs::create_symlink(tmp / "saga.xml", tmp / "link.xml");
    fs::create_symlink(tmp / "gone.xml", tmp / "dangling.xml");
    fs::create_symlink(tmp / "loop.xml", tmp / "loop.xml");

    struct Case {
        std::optional<std::string> answer;  // nothing: the dialog was cancelled
        std::string message;                // empty: the document is taken
    } cases[] = {
        {dir + "/saga.xml", ""},
        {dir + "/link.xml", ""},
        {std::nullopt, "No existe archivo"},
        {std::string(), "No existe archivo"},
        {dir + "/none.xml", "No existe el archivo '" + dir + "/none.xml'"},
        {dir + "/dangling.xml", "No existe el archivo '" + dir + "/dangling.xml'"},
        {dir + "/saga.xml/x.xml", "No existe el archivo '" + dir + "/saga.xml/x.xml'"},
        {dir + "/folder.xml", "'" + dir + "/folder.xml' es una carpeta, no un documento de SAGA"},
        {dir + "/pipe.xml", "'" + dir + "/pipe.xml' es una tubería (FIFO), no un documento de SAGA"},
        {"/dev/null", "'/dev/null' es un dispositivo, no un documento de SAGA"},
        {dir + "/loop.xml",
         "No se puede abrir '" + dir + "/loop.xml': la ruta tiene demasiados enlaces simbólicos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value_or("(cancel)"));
        Session session;
        test::ScriptedFrontend frontend;
        frontend.nextFile = c.answer;
        const bool chosen = chooseExistingDocument(session, frontend);
        EXPECT_EQ(chosen, c.message.empty());
        if (chosen) {
            EXPECT_TRUE(frontend.messages.empty());
        } else {
            EXPECT_EQ(frontend.messages, std::vector<std::string>{c.message});
        }
    }
}

}  // namespace
}  // namespace lantrevo

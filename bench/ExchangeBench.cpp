// Prints the export's and the import's time and peak memory for schools of
// 1, 10 and 100 times a large secondary school, next to what libxml2 alone
// needs for the same document. For the export: building the whole tree, and
// the streaming parse that is the export's floor. For the import, whose
// document grows by its time-table: the streaming parse of the document it
// reads plus writing the bytes of the one it saves, its floor. Each
// measurement runs in a child process, so its peak memory is its own.
//
//   lantrevo-bench [N ...]      (default: 1 10 100)
#include "bench/BenchFrontend.h"
#include "bench/ChildRun.h"
#include "bench/SchoolGenerator.h"
#include "bench/SchoolSizes.h"
#include "export/ExportRun.h"
#include "import/ImportRun.h"
#include "tests/support/SimulatedTimetabler.h"
#include "tests/support/TempDir.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace lantrevo;

using bench::BenchFrontend;

using Measure = bench::ChildRun;
const auto inChild = bench::runInChild;

// The fastest of three runs, each prepared afresh, with the highest peak:
// the disk's write-back makes the time of one large save vary from run to
// run.
Measure bestOfThree(const std::function<void()>& prepare, const std::function<void()>& work) {
    Measure best;
    for (int run = 0; run < 3; ++run) {
        prepare();
        const Measure m = inChild(work);
        if (m.seconds < 0) return m;
        if (best.seconds < 0 || m.seconds < best.seconds) best.seconds = m.seconds;
        best.peakKiB = std::max(best.peakKiB, m.peakKiB);
    }
    return best;
}

void parseOnly(const std::string& path) {
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    if (!doc) throw std::runtime_error("libxml2 could not parse " + path);
    xmlFreeDoc(doc);
}

void streamParseOnly(const std::string& path) {
    xmlTextReaderPtr reader = xmlReaderForFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    if (!reader) throw std::runtime_error("libxml2 could not open " + path);
    int result;
    while ((result = xmlTextReaderRead(reader)) == 1) {
    }
    xmlFreeTextReader(reader);
    if (result != 0) throw std::runtime_error("libxml2 could not parse " + path);
}

// The bytes of path written to out in chunks and flushed to disk: what
// writing a file of that size costs at the least, as every save of the tool
// makes its file durable before putting it in place.
void copyBytes(const std::string& path, const std::string& out) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    std::FILE* to = std::fopen(out.c_str(), "wb");
    if (!in || !to) throw std::runtime_error("cannot copy " + path);
    std::vector<char> buffer(1 << 20);
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
        if (std::fwrite(buffer.data(), 1, got, to) != got) throw std::runtime_error("cannot write " + out);
    std::fclose(in);
    if (std::fflush(to) != 0 || fsync(fileno(to)) != 0 || std::fclose(to) != 0)
        throw std::runtime_error("cannot write " + out);
}

void row(const char* what, int n, const Measure& m, const Measure& base) {
    std::printf("%-24s N=%-4d %9.3f s  %9.1f MiB", what, n, m.seconds, m.peakKiB / 1024.0);
    if (&m != &base) std::printf("   x%5.2f", base.seconds > 0 ? m.seconds / base.seconds : 0.0);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const auto sizes = bench::schoolSizes(argc, argv, "lantrevo-bench", {1, 10, 100});
    if (!sizes) return 2;

    std::printf("what                     size          time   peak memory   time / reference\n");
    for (int n : *sizes) {
        test::TempDir tmp;
        const auto exchange = tmp / "MTEMP";
        std::filesystem::create_directory(exchange);
        const std::string document = (tmp / "school.xml").string();
        test::writeFile(document, bench::generateSchool(n));

        const Measure parse = inChild([&] { parseOnly(document); });
        const Measure streamParse = bestOfThree([] {}, [&] { streamParseOnly(document); });
        const Measure exported = inChild([&] {
            Session session;
            session.exchangeOverride = exchange;
            BenchFrontend frontend(document);
            runExport(session, frontend);
        });
        row("libxml2 tree parse", n, parse, parse);
        row("libxml2 stream parse", n, streamParse, streamParse);
        row("export (ref: stream)", n, exported, streamParse);
        if (exported.seconds < 0) continue;  // its error is on stderr

        test::placeLessons(exchange, test::kGeneratedSchoolWeek);
        // The import reads its document once and writes it again with the
        // time-table: its floor is streaming the document in and writing
        // the new one out.
        const std::string imports = (tmp / "import.xml").string();
        const auto freshDocument = [&] {
            std::filesystem::copy_file(document, imports, std::filesystem::copy_options::overwrite_existing);
        };
        const Measure imported = bestOfThree(freshDocument, [&] {
            Session session;
            session.exchangeOverride = exchange;
            BenchFrontend frontend(imports);
            runImport(session, frontend);
        });
        const Measure writeOut =
            bestOfThree([] {}, [&] { copyBytes(imports, (tmp / "written.xml").string()); });
        Measure floor;
        floor.seconds = streamParse.seconds + writeOut.seconds;
        floor.peakKiB = std::max(streamParse.peakKiB, writeOut.peakKiB);
        row("write the output", n, writeOut, writeOut);
        row("floor: stream + write", n, floor, floor);
        row("import (ref: floor)", n, imported, floor);
        std::fflush(stdout);
    }
    return 0;
}

// Prints the import's time for one school saved in UTF-8, in windows-1252
// and in ISO-8859-1, and how many times the UTF-8 time each 8-bit one takes:
// the whole import, and the reading that plans the splice alone. The 8-bit
// documents hold the same characters, converted, so that only the encoding
// differs. Each measurement is the least of five runs in a child process,
// wall time and CPU time apart: the save's flush to disk and other load on
// the machine show in the first.
//
//   lantrevo-encoding-bench [N ...]      (default: 10 60; 60 is some 20 MB)
#include "bench/BenchFrontend.h"
#include "bench/ChildRun.h"
#include "bench/SchoolGenerator.h"
#include "bench/SchoolSizes.h"
#include "exchange/SagaDocument.h"
#include "export/ExportRun.h"
#include "formats/CodePage.h"
#include "import/ImportRun.h"
#include "tests/support/SimulatedTimetabler.h"
#include "tests/support/TempDir.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using namespace lantrevo;

using bench::BenchFrontend;

using Measure = bench::ChildRun;
const auto inChild = bench::runInChild;

// The least wall time and the least CPU time of five runs, each prepared
// afresh.
Measure bestOfFive(const std::function<void()>& prepare, const std::function<void()>& work) {
    Measure best;
    for (int run = 0; run < 5; ++run) {
        prepare();
        const Measure m = inChild(work);
        if (m.seconds < 0) return m;
        if (best.seconds < 0 || m.seconds < best.seconds) best.seconds = m.seconds;
        if (best.cpuSeconds < 0 || m.cpuSeconds < best.cpuSeconds) best.cpuSeconds = m.cpuSeconds;
    }
    return best;
}

// The same document in another encoding: its characters converted, its
// declaration naming the encoding.
std::string inEightBits(const std::string& utf8, const std::string& encoding) {
    const std::string declared = "encoding=\"UTF-8\"";
    std::string converted = toAnsi(utf8);
    const std::size_t at = converted.find(declared);
    if (at == std::string::npos) throw std::runtime_error("the school has no encoding declaration");
    return converted.replace(at, declared.size(), "encoding=\"" + encoding + "\"");
}

void row(const char* what, const std::string& encoding, int n, std::size_t bytes, const Measure& m,
         const Measure& utf8) {
    std::printf("%-8s %-13s N=%-4d %7.1f MB %9.3f s %9.3f s", what, encoding.c_str(), n, bytes / 1e6,
                m.seconds, m.cpuSeconds);
    if (m.seconds >= 0 && utf8.seconds > 0 && utf8.cpuSeconds > 0)
        std::printf("   x%5.2f  x%5.2f", m.seconds / utf8.seconds, m.cpuSeconds / utf8.cpuSeconds);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const auto sizes = bench::schoolSizes(argc, argv, "lantrevo-encoding-bench", {10, 60});
    if (!sizes) return 2;

    std::printf("what     encoding      size       bytes     wall time  CPU time   / UTF-8: wall   CPU\n");
    for (const int n : *sizes) {
        test::TempDir tmp;
        const auto exchange = tmp / "MTEMP";
        std::filesystem::create_directory(exchange);
        const std::string school = bench::generateSchool(n);
        const std::string utf8Document = (tmp / "school.xml").string();
        test::writeFile(utf8Document, school);
        const Measure exported = inChild([&] {
            Session session;
            session.exchangeOverride = exchange;
            BenchFrontend frontend(utf8Document);
            runExport(session, frontend);
            if (frontend.failed) throw std::runtime_error("the export failed");
        });
        if (exported.seconds < 0) return 1;
        test::placeLessons(exchange, test::kGeneratedSchoolWeek);

        Measure utf8Import;
        Measure utf8Plan;
        for (const std::string encoding : {"UTF-8", "windows-1252", "ISO-8859-1"}) {
            const std::string bytes = encoding == "UTF-8" ? school : inEightBits(school, encoding);
            const std::string original = (tmp / ("original-" + encoding + ".xml")).string();
            const std::string document = (tmp / ("school-" + encoding + ".xml")).string();
            test::writeFile(original, bytes);
            const auto fresh = [&] {
                std::filesystem::copy_file(original, document,
                                           std::filesystem::copy_options::overwrite_existing);
            };
            const Measure plan = bestOfFive(fresh, [&] { planTimeTablesReplacement(document); });
            const Measure imported = bestOfFive(fresh, [&] {
                Session session;
                session.exchangeOverride = exchange;
                BenchFrontend frontend(document);
                runImport(session, frontend);
                if (frontend.failed) throw std::runtime_error("the import failed");
            });
            if (encoding == "UTF-8") {
                utf8Plan = plan;
                utf8Import = imported;
            }
            row("plan", encoding, n, bytes.size(), plan, utf8Plan);
            row("import", encoding, n, bytes.size(), imported, utf8Import);
            std::fflush(stdout);
        }
    }
    return 0;
}

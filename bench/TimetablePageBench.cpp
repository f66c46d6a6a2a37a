// Prints the time and peak memory of the timetable page of a school N times a
// large secondary school (default N = 100: half a million lessons), whose
// time-table the simulated timetabler placed and the import wrote. Three
// figures: the element reader alone, visiting every element and keeping
// none (the floor of any reading of the document in one pass), reading the
// document and laying its grids out, and the whole page written. Each runs
// in a child process of its own, so its peak memory (getrusage) is its own;
// the school is made in another child beforehand.
//
//   lantrevo-timetable-page-bench [N ...]
#include "bench/SchoolGenerator.h"
#include "bench/SchoolSizes.h"
#include "export/ExportRun.h"
#include "formats/XmlElementReader.h"
#include "import/ImportRun.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/SimulatedTimetabler.h"
#include "tests/support/TempDir.h"
#include "timetable/TimetablePage.h"
#include "timetable/TimetableReader.h"
#include "timetable/WeekLayout.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace lantrevo;
namespace fs = std::filesystem;

// Runs work in a child process; whether it ended well.
bool inChildProcess(const std::function<void()>& work) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "error: %s\n", e.what());
            _exit(1);
        }
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A school of size n, exported, placed by the simulated timetabler in a
// week that holds all its lessons, and imported into its document.
void makeImportedSchool(int n, const fs::path& document, const fs::path& exchange) {
    test::writeFile(document, bench::generateSchool(n));
    Session session;
    session.exchangeOverride = exchange;
    // Made once, before anything is measured.
    test::ScriptedFrontend frontend;
    frontend.nextFile = document.string();
    if (!runExport(session, frontend).completed) throw std::runtime_error("the export did not run");
    test::placeLessons(exchange, test::kGeneratedSchoolWeek);
    if (!runImport(session, frontend).completed) throw std::runtime_error("the import did not run");
}

// Sees every element and keeps nothing.
class IdleVisitor : public XmlElementVisitor {
public:
    bool startElement(int, std::string_view, XmlNode) override {
        ++elements;
        return false;
    }
    std::size_t elements = 0;
};

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const auto sizes = bench::schoolSizes(argc, argv, "lantrevo-timetable-page-bench", {100});
    if (!sizes) return 2;

    int failures = 0;
    for (const int n : *sizes) {
        test::TempDir tmp;
        const fs::path exchange = tmp / "MTEMP";
        fs::create_directory(exchange);
        const fs::path document = tmp / "school.xml";
        const fs::path page = tmp / "school-horario.html";
        if (!inChildProcess([&] { makeImportedSchool(n, document, exchange); })) {
            ++failures;
            continue;
        }
        std::printf("N=%d: document %.1f MiB\n", n, static_cast<double>(fs::file_size(document)) / (1 << 20));

        const bool floor = inChildProcess([&] {
            const auto start = std::chrono::steady_clock::now();
            IdleVisitor visitor;
            readXmlElements(document, visitor);
            std::printf("  element reader     %8.2f s  %8.1f MiB peak  (%zu elements)\n", secondsSince(start),
                        peakMiB(), visitor.elements);
        });
        const bool read = inChildProcess([&] {
            const auto start = std::chrono::steady_clock::now();
            const Timetable timetable = readTimetable(document);
            const WeekLayout layout(timetable);
            std::printf("  read and lay out   %8.2f s  %8.1f MiB peak  (%zu lessons, %zu clashes)\n",
                        secondsSince(start), peakMiB(), timetable.lessons().size(), layout.clashes().size());
        });
        const bool written = inChildProcess([&] {
            const auto start = std::chrono::steady_clock::now();
            const TimetablePageSummary s = writeTimetablePage(document, page);
            const double seconds = secondsSince(start);
            std::printf(
                "  whole page         %8.2f s  %8.1f MiB peak  (page %.1f MiB; grids %zu + %zu + %zu)\n",
                seconds, peakMiB(), static_cast<double>(fs::file_size(page)) / (1 << 20), s.grids[0],
                s.grids[1], s.grids[2]);
        });
        failures += !floor + !read + !written;
    }
    return failures == 0 ? 0 : 1;
}

// Prints the export's and the import's time and peak memory for schools of
// 1, 10 and 100 times a large secondary school, next to the time libxml2
// alone needs for the same document: to parse it (export), and to parse and
// save it as the import wrote it, time-tables included (import). Each measurement runs in a child
// process, so its peak memory is its own.
//
//   lantrevo-bench [N ...]      (default: 1 10 100)
#include "ExportRun.h"
#include "ImportRun.h"
#include "SchoolGenerator.h"
#include "SimulatedTimetabler.h"
#include "TempDir.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace lantrevo;

// Answers the file dialog with one path and stays silent otherwise.
class BenchFrontend : public Frontend {
public:
    explicit BenchFrontend(std::string path) : path_(std::move(path)) {}
    std::optional<std::string> chooseXmlFile() override { return path_; }
    void showMessage(const std::string&) override {}
    void showError(const std::string&) override {}
    void setBusy(bool) override {}
    void closeWindow() override {}

private:
    std::string path_;
};

struct Measure {
    double seconds = 0;
    long peakKiB = 0;
};

// Runs work in a child process: its wall time and its peak resident memory.
Measure inChild(const std::function<void()>& work) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        const auto start = std::chrono::steady_clock::now();
        try {
            work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "error: %s\n", e.what());
            _exit(1);
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (write(pipeFds[1], &seconds, sizeof seconds) != sizeof seconds) _exit(1);
        _exit(0);
    }
    close(pipeFds[1]);
    Measure m;
    if (read(pipeFds[0], &m.seconds, sizeof m.seconds) != sizeof m.seconds) m.seconds = -1;
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    m.peakKiB = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) m.seconds = -1;
    return m;
}

void parseOnly(const std::string& path) {
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    if (!doc) throw std::runtime_error("libxml2 could not parse " + path);
    xmlFreeDoc(doc);
}

void parseAndSave(const std::string& path, const std::string& out) {
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    if (!doc) throw std::runtime_error("libxml2 could not parse " + path);
    if (xmlSaveFormatFileEnc(out.c_str(), doc, "UTF-8", 1) < 0) throw std::runtime_error("save");
    xmlFreeDoc(doc);
}

void row(const char* what, int n, const Measure& m, const Measure& base) {
    std::printf("%-8s N=%-4d %9.3f s  %9.1f MiB   libxml2 %8.3f s  ratio %5.2f\n", what, n,
                m.seconds, m.peakKiB / 1024.0, base.seconds,
                base.seconds > 0 ? m.seconds / base.seconds : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1, 10, 100};

    std::printf("what     size     time          peak memory  libxml2 alone       time / libxml2\n");
    for (int n : sizes) {
        test::TempDir tmp;
        const auto exchange = tmp / "MTEMP";
        std::filesystem::create_directory(exchange);
        const std::string document = (tmp / "school.xml").string();
        test::writeFile(document, bench::generateSchool(n));

        const Measure parse = inChild([&] { parseOnly(document); });
        const Measure exported = inChild([&] {
            Session session;
            session.exchangeOverride = exchange;
            BenchFrontend frontend(document);
            runExport(session, frontend);
        });
        row("export", n, exported, parse);

        test::placeLessons(exchange);
        // The import rewrites its document; libxml2 is measured parsing and
        // saving the same document, as the import wrote it.
        const std::string imports = (tmp / "import.xml").string();
        std::filesystem::copy_file(document, imports);
        const Measure imported = inChild([&] {
            Session session;
            session.exchangeOverride = exchange;
            BenchFrontend frontend(imports);
            runImport(session, frontend);
        });
        const Measure parseSave = inChild([&] { parseAndSave(imports, (tmp / "saved.xml").string()); });
        row("import", n, imported, parseSave);
        std::fflush(stdout);
    }
    return 0;
}

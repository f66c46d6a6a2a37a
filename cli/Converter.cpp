#include "Converter.h"

#include "ExportRun.h"
#include "ImportRun.h"
#include "RunSteps.h"
#include "TerminalFrontend.h"
#include "UserDecimalSeparator.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <ostream>

namespace lantrevo {
namespace {

constexpr const char* kUsage =
    "usage: lantrevo-cli export SAGA.xml [--exchange DIR] [--quiet]\n"
    "       lantrevo-cli import SAGA.xml [--exchange DIR] [--quiet]\n"
    "       lantrevo-cli --help | --version\n";

constexpr const char* kHelp =
    "Converts school data between a SAGA document and the timetabler's exchange tables.\n"
    "\n"
    "  export SAGA.xml   write ASIGNOMT, PROFT, AULAT, GRUPOST, ASIGT and DIASHORAST\n"
    "                    from the document into the exchange directory\n"
    "  import SAGA.xml   read the timetabler's solution (DIASHORAST, SOLUC and the\n"
    "                    catalogue tables) and replace the document's time-tables\n"
    "\n"
    "Options:\n"
    "  --exchange DIR    use DIR as the exchange directory instead of C:\\MTEMP\n"
    "  --quiet           print nothing on success\n"
    "  --help            show this help\n"
    "  --version         show the version\n"
    "\n"
    "C:\\MTEMP is found below the directory that stands for drive C:\n"
    "$LANTREVO_DRIVE_C, else $WINEPREFIX/drive_c, else ~/.wine/drive_c.\n"
    "\n"
    "Exit status: 0 done, 1 failed (the message is on stderr), 2 usage error,\n"
    "3 the document does not exist (nothing was touched).\n";

struct Options {
    std::string verb;
    std::string document;
    std::optional<std::string> exchange;
    bool quiet = false;
};

// Nothing when the arguments make no valid command line.
std::optional<Options> parse(const std::vector<std::string>& args) {
    Options o;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--exchange") {
            if (i + 1 >= args.size() || o.exchange) return std::nullopt;
            o.exchange = args[++i];
        } else if (a.rfind("--exchange=", 0) == 0) {
            if (o.exchange) return std::nullopt;
            o.exchange = a.substr(11);
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return std::nullopt;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2 || (positional[0] != "export" && positional[0] != "import"))
        return std::nullopt;
    if (o.exchange && o.exchange->empty()) return std::nullopt;
    o.verb = positional[0];
    o.document = positional[1];
    return o;
}

void printExport(const ExportReport& report, std::ostream& out) {
    for (const TableCount& t : report.tables) {
        char line[64];
        std::snprintf(line, sizeof line, "%-10s %8zu rows\n", t.table.c_str(), t.rows);
        out << line;
    }
}

void printImport(const ImportReport& r, std::ostream& out) {
    out << "days        " << r.days << "\nintervals   " << r.intervals << "\ngroups      "
        << r.groups << "\nmembers     " << r.members << "\nactivities  " << r.activities
        << "\ninputs      " << r.inputs << "\n";
}

}  // namespace

int runConverter(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && args[0] == "--help") {
        out << kUsage << '\n' << kHelp;
        return kExitDone;
    }
    if (args.size() == 1 && args[0] == "--version") {
        out << "lantrevo-cli " << LANTREVO_VERSION << '\n';
        return kExitDone;
    }
    const auto options = parse(args);
    if (!options) {
        err << kUsage;
        return kExitUsage;
    }

    Session session;
    session.decimalSeparator = userDecimalSeparator();
    if (options->exchange) session.exchangeOverride = *options->exchange;
    TerminalFrontend frontend(options->document, err);
    try {
        bool completed = false;
        if (options->verb == "export") {
            const ExportReport report = runExport(session, frontend);
            completed = report.completed;
            if (completed && !options->quiet) printExport(report, out);
        } else {
            const ImportReport report = runImport(session, frontend);
            completed = report.completed;
            if (completed && !options->quiet) printImport(report, out);
        }
        if (!completed) {
            err << kNoFileMessage << '\n';
            return kExitNoFile;
        }
        return kExitDone;
    } catch (const std::exception& e) {
        frontend.showError(e.what());
        return kExitFailed;
    }
}

}  // namespace lantrevo

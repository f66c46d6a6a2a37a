#include "tests/support/DbfDump.h"

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace lantrevo::test {
namespace {

// Debian's python3 carries dbfread; a pyenv python3 earlier on PATH may not.
constexpr const char* kPython = "/usr/bin/python3";

constexpr const char* kScript = R"PY(
import sys, dbfread
t = dbfread.DBF(sys.argv[2], encoding='cp1252', char_decode_errors='strict', load=True)
if sys.argv[1] == 'columns':
    print('\n'.join(t.field_names))
else:
    for r in t.records:
        print('|'.join('~' if v is None else str(v) for v in r.values()))
)PY";

std::vector<std::string> run(const char* what, const std::filesystem::path& table) {
    const std::string command =
        std::string(kPython) + " -c \"$LANTREVO_DBFREAD\" " + what + " '" + table.string() + "'";
    setenv("LANTREVO_DBFREAD", kScript, 1);
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) throw std::runtime_error("cannot start " + command);
    std::string output;
    std::array<char, 4096> buffer;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
        output.append(buffer.data(), n);
    if (pclose(pipe.release()) != 0) throw std::runtime_error("dbfread failed on " + table.string());
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

std::vector<std::string> dumpWithDbfread(const std::filesystem::path& table) { return run("rows", table); }

std::vector<std::string> columnsWithDbfread(const std::filesystem::path& table) {
    return run("columns", table);
}

}  // namespace lantrevo::test

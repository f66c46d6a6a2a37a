#include "ConversionReport.h"

#include "AtomicFile.h"
#include "CodePage.h"
#include "Error.h"
#include "FileErrors.h"

#include <array>
#include <cstdio>
#include <system_error>
#include <utility>

namespace lantrevo {
namespace {

// Titles of the kinds, in the order of ReportKind.
constexpr std::array<const char*, kReportKinds> kTitles = {
    "Profesores asignados que no llegan a ninguna fila de ASIGT (cada fila lleva un solo "
    "profesor, el último)",
    "Profesores que ASIGT deja fuera de algunas asignaciones (cada fila lleva un solo profesor, "
    "el último)",
    "Referencias a elementos que no tienen fila en las tablas",
    "Identificadores de SAGA repetidos",
    "Horas que no son un número (ASIGT cuenta 1 hora)",
    "Horas imposibles",
    "Nombres de grupo sin la forma «curso nivel grupo»",
    "Caracteres que no existen en Windows-1252 (se guardan como «?»)",
    "Textos recortados al ancho de su columna",
    "Códigos cambiados para que no se repitan en su tabla",
};

const char* noun(ElementKind kind) {
    switch (kind) {
    case ElementKind::Subject: return "asignatura";
    case ElementKind::Teacher: return "profesor";
    case ElementKind::Room: return "aula";
    case ElementKind::Group: return "grupo";
    case ElementKind::Code: return "código";
    }
    return "";
}

std::string inQuotes(std::string_view text) { return "«" + std::string(text) + "»"; }
std::string inQuotesAnsi(std::string_view ansi) { return inQuotes(fromAnsi(ansi)); }

// "1 asignación", "2 asignaciones".
std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty()) text += separator;
        text += item;
    }
    return text;
}

std::string describe(const ReportElement& element) {
    std::string text = noun(element.kind);
    text += element.id.empty() ? " sin identificador" : " '" + element.id + "'";
    if (!element.name.empty()) text += " " + inQuotes(element.name);
    return text;
}

bool sameElement(const ReportElement& a, const ReportElement& b) {
    return a.kind == b.kind && a.id == b.id && a.name == b.name;
}

}  // namespace

ReportElement ConversionReport::element(ElementKind kind, std::string_view id, std::string_view name) {
    return {kind, fromAnsi(id), fromAnsi(name)};
}

void ConversionReport::add(ReportKind kind, ReportElement element, std::string_view table,
                           std::string_view column, std::string detail) {
    if (!entries_.empty()) {
        ReportEntry& last = entries_.back();
        if (last.kind == kind && last.table == table && sameElement(last.element, element)) {
            // Each part now says which column it is about.
            if (last.column.find(',') == std::string::npos) last.detail = last.column + ": " + last.detail;
            last.column += ", ";
            last.column += column;
            last.detail += "; " + std::string(column) + ": " + detail;
            return;
        }
    }
    entries_.push_back({kind, std::move(element), std::string(table), std::string(column), std::move(detail)});
}

void ConversionReport::lostCharacters(ReportElement element, std::string_view table,
                                      std::string_view column, std::string_view original,
                                      std::string_view stored) {
    add(ReportKind::LostCharacters, std::move(element), table, column,
        inQuotes(original) + " se guarda como " + inQuotesAnsi(stored));
}

void ConversionReport::cutText(ReportElement element, std::string_view table, std::string_view column,
                               std::string_view text, std::size_t width) {
    add(ReportKind::CutText, std::move(element), table, column,
        counted(text.size(), "carácter", "caracteres") +
            " en una columna de " + std::to_string(width) + "; se guarda " +
            inQuotesAnsi(text.substr(0, width)));
}

void ConversionReport::changedCode(ReportElement element, std::string_view table, std::string_view column,
                                   std::string_view base, std::string_view code) {
    add(ReportKind::ChangedCode, std::move(element), table, column,
        inQuotesAnsi(base) + " ya lo tenía otra fila; se le da " +
            inQuotesAnsi(code));
}

void ConversionReport::repeatedIdentifier(ReportElement element, std::string_view table,
                                          std::size_t firstRow, std::string_view firstName) {
    add(ReportKind::RepeatedIdentifier, std::move(element), table, "IDSAGA",
        "la fila " + std::to_string(firstRow) + " (" + inQuotesAnsi(firstName) +
            ") tiene el mismo identificador, y las búsquedas por identificador encuentran siempre "
            "aquella");
}

void ConversionReport::groupNameNotSplit(ReportElement group, std::string_view curso,
                                         std::string_view nivel, std::string_view grupo) {
    add(ReportKind::GroupNameNotSplit, std::move(group), "GRUPOST", "CURSO, NIVEL, GRUPO",
        "se parte en CURSO " + inQuotesAnsi(curso) + ", NIVEL " + inQuotesAnsi(nivel) + " y GRUPO " +
            inQuotesAnsi(grupo));
}

void ConversionReport::hoursNotANumber(ReportElement subject, std::string_view hours) {
    add(ReportKind::HoursNotANumber, std::move(subject), "ASIGNOMT", "HORAS",
        inQuotesAnsi(hours) + " no es un número: ASIGT cuenta 1 hora (SESIONES «1»)");
}

void ConversionReport::impossibleHours(ReportElement subject, std::string_view hours, double value,
                                       int mostInAWeek, std::string_view sessions) {
    std::string detail = inQuotesAnsi(hours) + " horas";
    if (value <= 0)
        detail += ": ASIGT no le da ninguna sesión";
    else
        detail += " a la semana son más de " + std::to_string(mostInAWeek) +
                  ": ASIGT las pasa tal cual (SESIONES " + inQuotesAnsi(sessions) + ")";
    add(ReportKind::ImpossibleHours, std::move(subject), "ASIGNOMT", "HORAS", std::move(detail));
}

void ConversionReport::teacherLeftOut(ReportElement teacher, const std::vector<std::string>& assignments,
                                      bool inNoRow) {
    const std::string list = joined(assignments, ", ");
    if (inNoRow)
        add(ReportKind::TeacherInNoRow, std::move(teacher), "ASIGT", "CPROF",
            (assignments.size() == 1 ? std::string("no es el último profesor de su asignación")
                                      : "no es el último profesor de ninguna de sus " +
                                            std::to_string(assignments.size()) + " asignaciones") +
                ", y Merivane no le pondrá clases: " + list);
    else
        add(ReportKind::TeacherLeftOut, std::move(teacher), "ASIGT", "CPROF",
            "ASIGT lleva a otro profesor en " + counted(assignments.size(), "asignación suya", "asignaciones suyas") +
                ": " + list);
}

void ConversionReport::missingElement(ReportElement element, std::string_view catalogue,
                                      std::string_view column, const std::vector<std::string>& assignments) {
    add(ReportKind::MissingElement, std::move(element), "ASIGT", column,
        "ninguna fila de " + std::string(catalogue) + " tiene este IDSAGA, y ASIGT no lo lleva en " +
            std::string(column) + " en " +
            (assignments.size() == 1 ? std::string("su asignación")
                                     : "sus " + std::to_string(assignments.size()) + " asignaciones") +
            ": " + joined(assignments, ", "));
}

void ConversionReport::unknownCode(std::string_view column, std::string_view catalogue, std::string_view code,
                                   std::size_t count, const std::vector<std::size_t>& rows) {
    std::vector<std::string> numbers;
    for (const std::size_t row : rows) numbers.push_back(std::to_string(row));
    if (count > rows.size()) numbers.push_back("…");
    add(ReportKind::MissingElement, element(ElementKind::Code, code), "SOLUC", column,
        "ninguna fila de " + std::string(catalogue) + " tiene este código: " +
            counted(count, "clase", "clases") + " (" + (count == 1 ? "fila " : "filas ") +
            joined(numbers, ", ") + " de SOLUC) " + (count == 1 ? "lleva" : "llevan") +
            " a SAGA el código en lugar del identificador");
}

std::size_t ConversionReport::count(ReportKind kind) const {
    std::size_t n = 0;
    for (const ReportEntry& entry : entries_)
        if (entry.kind == kind) ++n;
    return n;
}

std::string ConversionReport::text() const {
    if (entries_.empty()) return {};
    std::array<std::vector<const ReportEntry*>, kReportKinds> byKind;
    for (const ReportEntry& entry : entries_) byKind[static_cast<std::size_t>(entry.kind)].push_back(&entry);

    std::string text = "Informe de la conversión: " + counted(entries_.size(), "aviso", "avisos") + "\n";
    for (std::size_t k = 0; k < kReportKinds; ++k) {
        if (byKind[k].empty()) continue;
        char count[16];
        std::snprintf(count, sizeof count, "%6zu  ", byKind[k].size());
        text += count;
        text += kTitles[k];
        text += '\n';
    }
    for (std::size_t k = 0; k < kReportKinds; ++k) {
        if (byKind[k].empty()) continue;
        text += "\n";
        text += kTitles[k];
        text += ":\n";
        for (const ReportEntry* entry : byKind[k])
            text += "  [" + entry->table + " " + entry->column + "] " + describe(entry->element) + ": " +
                    entry->detail + "\n";
    }
    return text;
}

void saveReportText(std::string_view text, const std::filesystem::path& path) {
    try {
        AtomicFile file(path);
        file.write(text);
        file.commit(std::nullopt);
    } catch (const std::system_error& e) {
        throw Error("No se puede guardar el informe: " + writeFailure(e.code().value(), path));
    }
}

}  // namespace lantrevo

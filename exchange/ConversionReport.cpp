#include "exchange/ConversionReport.h"

#include "exchange/Error.h"
#include "exchange/FileErrors.h"
#include "formats/AtomicFile.h"
#include "formats/CodePage.h"

#include <array>
#include <cstdio>
#include <string>
#include <system_error>
#include <variant>

namespace lantrevo {
namespace {

// Titles of the kinds, in the order of ReportKind.
constexpr std::array<const char*, kReportKinds> kTitles = {
    "Sustitución de tablas interrumpida, completada por esta conversión",
    "Clases sin colocar en el horario (no pasan a SAGA)",
    "Clases en horas que su día no tiene en DIASHORAST",
    "Profesores asignados que no llegan a ninguna fila de ASIGT (cada fila lleva un solo "
    "profesor, el último)",
    "Profesores que ASIGT deja fuera de algunas asignaciones (cada fila lleva un solo profesor, "
    "el último)",
    "Referencias a elementos que no tienen fila en las tablas",
    "Identificadores de SAGA repetidos",
    "Horas que no son un número (ASIGT cuenta 1 hora)",
    "Horas imposibles",
    "Nombres de grupo sin la forma «curso nivel grupo»",
    "Valores que hacen referencia a una entidad externa, cuyo texto no se lee",
    "Caracteres que no existen en Windows-1252 (se guardan como «?»)",
    "Textos recortados al ancho de su columna",
    "Códigos cambiados para que no se repitan en su tabla",
};

const char* noun(ElementKind kind) {
    switch (kind) {
    case ElementKind::Subject:
        return "asignatura";
    case ElementKind::Teacher:
        return "profesor";
    case ElementKind::Room:
        return "aula";
    case ElementKind::Group:
        return "grupo";
    case ElementKind::Code:
        return "código";
    }
    return "";
}

// A text the report writes, or only measures: the report's text is sized
// before it is written, so that a district's report of megabytes is written
// once into a string of its exact size, without a growing string's copies
// and slack adding to the run's peak memory.
struct TextLength {
    std::size_t size = 0;
    TextLength& operator+=(std::string_view text) {
        size += text.size();
        return *this;
    }
    TextLength& operator+=(char) {
        ++size;
        return *this;
    }
};

void appendAnsi(std::string& out, std::string_view ansi) { out += fromAnsi(ansi); }

void appendAnsi(TextLength& out, std::string_view ansi) {
    // The code page maps byte by byte: each byte's UTF-8, measured once.
    static const std::array<unsigned char, 256> utf8Sizes = [] {
        std::array<unsigned char, 256> sizes{};
        for (std::size_t byte = 0; byte < sizes.size(); ++byte) {
            const char c = static_cast<char>(byte);
            sizes[byte] = static_cast<unsigned char>(fromAnsi(std::string_view(&c, 1)).size());
        }
        return sizes;
    }();
    for (const char c : ansi) out.size += utf8Sizes[static_cast<unsigned char>(c)];
}

template <typename Out>
void appendQuoted(Out& out, std::string_view ansi) {
    out += "«";
    appendAnsi(out, ansi);
    out += "»";
}

// "1 asignación", "2 asignaciones".
template <typename Out>
void appendCounted(Out& out, std::size_t n, const char* one, const char* many) {
    out += std::to_string(n);
    out += ' ';
    out += n == 1 ? one : many;
}

// Each of items by appendItem, ", " between them.
template <typename Out, typename Items, typename AppendItem>
void appendList(Out& out, const Items& items, AppendItem appendItem) {
    bool first = true;
    for (const auto& item : items) {
        if (!first) out += ", ";
        first = false;
        appendItem(item);
    }
}

// "asignatura 'S-MAT1' «Matemáticas»"
template <typename Out>
void appendElement(Out& out, const ReportElementRef& element) {
    out += noun(element.kind);
    if (element.id.empty()) {
        out += " sin identificador";
    } else {
        out += " '";
        appendAnsi(out, element.id);
        out += '\'';
    }
    if (!element.name.empty()) {
        out += ' ';
        appendQuoted(out, element.name);
    }
}

// What every fact has, whatever its kind: what an entry's facts share, and
// what its line names before the details.
struct FactHead {
    ReportKind kind = ReportKind::CutText;
    bool namesElement = true;
    ReportElementRef element;
    std::string_view table;
    std::string_view column;
};

// Consecutive facts about one element, table and kind make one entry.
bool sameEntry(const FactHead& a, const FactHead& b) {
    return a.kind == b.kind && a.element.kind == b.element.kind && a.table == b.table &&
           a.element.id == b.element.id && a.element.name == b.element.name;
}

// The facts of a report as the report reads them back: their texts, lists
// and elements, and their words.
class FactReader {
public:
    FactReader(const facts::Store& store, const ReportElements* elements)
        : store_(store), elements_(elements) {}

    std::size_t size() const { return store_.facts.size(); }

    FactHead head(std::size_t fact) const {
        return std::visit(
            [this](const auto& f) {
                FactHead head;
                head.kind = f.kind;
                head.table = text(f.table);
                head.column = text(f.column);
                if constexpr (requires { f.element; }) {
                    head.element = element(f.element);
                } else if constexpr (requires { f.code; }) {
                    head.element = {ElementKind::Code, text(f.code), {}};
                } else {
                    head.element = {ElementKind::Code, {}, {}};
                    head.namesElement = false;
                }
                return head;
            },
            store_.facts[fact]);
    }

    // Calls onEntry(first, last, head) for each entry: the facts from first
    // to before last, and the head of the first.
    template <typename OnEntry>
    void forEachEntry(OnEntry onEntry) const {
        std::size_t first = 0;
        FactHead firstHead;
        for (std::size_t i = 0; i < size(); ++i) {
            FactHead next = head(i);
            if (i > first && !sameEntry(firstHead, next)) {
                onEntry(first, i, firstHead);
                first = i;
            }
            if (i == first) firstHead = next;
        }
        if (size() > 0) onEntry(first, size(), firstHead);
    }

    // An entry's columns, ", " between them.
    template <typename Out>
    void appendColumns(Out& out, std::size_t first, std::size_t last) const {
        for (std::size_t i = first; i < last; ++i) {
            if (i > first) out += ", ";
            out += column(i);
        }
    }

    // An entry's details, "; " between them, each after its column when
    // there are several.
    template <typename Out>
    void appendDetails(Out& out, std::size_t first, std::size_t last) const {
        for (std::size_t i = first; i < last; ++i) {
            if (i > first) out += "; ";
            if (last - first > 1) {
                out += column(i);
                out += ": ";
            }
            std::visit([&](const auto& f) { appendDetail(out, f); }, store_.facts[i]);
        }
    }

    // The entry's line in the report's text.
    template <typename Out>
    void appendLine(Out& out, std::size_t first, std::size_t last, const FactHead& head) const {
        out += "  ";
        // A fact about the whole set of tables names no table or column.
        if (!head.table.empty()) {
            out += '[';
            out += head.table;
            out += ' ';
            appendColumns(out, first, last);
            out += "] ";
        }
        if (head.namesElement) {
            appendElement(out, head.element);
            out += ": ";
        }
        appendDetails(out, first, last);
        out += '\n';
    }

private:
    std::string_view text(TextId id) const { return store_.texts[id]; }
    static std::string_view text(std::string_view fixed) { return fixed; }

    std::string_view column(std::size_t fact) const {
        return std::visit([this](const auto& f) { return text(f.column); }, store_.facts[fact]);
    }

    ReportElementRef element(const facts::Element& e) const {
        if (e.number != kUnnumbered) return elements_->element(e.kind, e.number);
        return {e.kind, text(e.id), text(e.name)};
    }

    template <typename Out>
    void appendRows(Out& out, facts::List<std::size_t> rows) const {
        appendList(out, store_.rows[rows], [&](std::size_t row) { out += std::to_string(row); });
    }

    // "Matemáticas (1 ESO A), 2 ESO B".
    template <typename Out>
    void appendAssignments(Out& out, facts::List<facts::Assignment> assignments) const {
        appendList(out, store_.assignments[assignments], [&](const facts::Assignment& a) {
            if (a.subject == TextPool::kEmpty) {
                appendAnsi(out, text(a.group));
            } else {
                appendAnsi(out, text(a.subject));
                out += " (";
                appendAnsi(out, text(a.group));
                out += ')';
            }
        });
    }

    // What each fact says, in words (UTF-8), after the element's name.

    template <typename Out>
    void appendDetail(Out& out, const facts::LostCharacters& f) const {
        out += "«";
        out += text(f.original);
        out += "» se guarda como ";
        appendQuoted(out, text(f.stored));
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::CutText& f) const {
        const std::string_view whole = text(f.text);
        appendCounted(out, whole.size(), "carácter", "caracteres");
        out += " en una columna de " + std::to_string(f.width) + "; se guarda ";
        appendQuoted(out, whole.substr(0, f.width));
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::ChangedCode& f) const {
        appendQuoted(out, text(f.base));
        out += " ya lo tenía otra fila; se le da ";
        appendQuoted(out, text(f.code));
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::RepeatedIdentifier& f) const {
        out += "la fila " + std::to_string(f.firstRow) + " (";
        appendQuoted(out, text(f.firstName));
        out += ") tiene el mismo identificador, y las búsquedas por identificador encuentran siempre aquella";
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::UnreadEntity& f) const {
        out += "hace referencia a la entidad externa '&";
        out += text(f.entity);
        out += ";', cuyo texto está fuera del documento y no se lee: el valor queda ";
        if (f.value == TextPool::kEmpty)
            out += "vacío";
        else
            appendQuoted(out, text(f.value));
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::GroupNameNotSplit& f) const {
        out += "se parte en CURSO ";
        appendQuoted(out, text(f.curso));
        out += ", NIVEL ";
        appendQuoted(out, text(f.nivel));
        out += " y GRUPO ";
        appendQuoted(out, text(f.grupo));
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::HoursNotANumber& f) const {
        appendQuoted(out, text(f.hours));
        out += " no es un número: ASIGT cuenta 1 hora (SESIONES «1»)";
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::ImpossibleHours& f) const {
        appendQuoted(out, text(f.hours));
        out += " horas";
        if (f.noneOrFewer) {
            out += ": ASIGT no le da ninguna sesión";
        } else {
            out += " a la semana son más de " + std::to_string(f.mostInAWeek) +
                   ": ASIGT las pasa tal cual (SESIONES ";
            appendQuoted(out, text(f.sessions));
            out += ")";
        }
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::TeacherInNoRow& f) const {
        const std::size_t count = f.assignments.size;
        out += count == 1
                   ? std::string("no es el último profesor de su asignación")
                   : "no es el último profesor de ninguna de sus " + std::to_string(count) + " asignaciones";
        out += ", y Merivane no le pondrá clases: ";
        appendAssignments(out, f.assignments);
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::TeacherLeftOut& f) const {
        out += "ASIGT lleva a otro profesor en ";
        appendCounted(out, f.assignments.size, "asignación suya", "asignaciones suyas");
        out += ": ";
        appendAssignments(out, f.assignments);
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::MissingElement& f) const {
        const std::size_t count = f.assignments.size;
        out += "ninguna fila de ";
        out += text(f.catalogue);
        out += " tiene este IDSAGA, y ASIGT no lo lleva en ";
        out += text(f.column);
        out += count == 1 ? std::string(" en su asignación")
                          : " en sus " + std::to_string(count) + " asignaciones";
        out += ": ";
        appendAssignments(out, f.assignments);
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::UnknownCode& f) const {
        const std::size_t count = f.count;
        out += "ninguna fila de ";
        out += text(f.catalogue);
        out += " tiene este código: ";
        appendCounted(out, count, "clase", "clases");
        out += count == 1 ? " (fila " : " (filas ";
        appendRows(out, f.rows);
        // The rows named are the first ones only.
        if (count > f.rows.size) out += ", …";
        out += " de SOLUC) ";
        out += count == 1 ? "lleva" : "llevan";
        out += " a SAGA el código en lugar del identificador";
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::UnplacedLessons& f) const {
        const std::size_t count = f.count;
        appendCounted(out, count, "clase", "clases");
        out += count == 1 ? " (fila " : " (filas ";
        appendRows(out, f.rows);
        if (count > f.rows.size) out += ", …";
        out += count == 1 ? " de SOLUC) no tiene día: Merivane no la ha colocado y no pasa a SAGA"
                          : " de SOLUC) no tienen día: Merivane no las ha colocado y no pasan a SAGA";
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::LessonsOutsideDay& f) const {
        const std::size_t count = f.count;
        appendCounted(out, count, "clase", "clases");
        out += count == 1 ? " lleva a SAGA una hora que su día no tiene: fila "
                          : " llevan a SAGA horas que su día no tiene: filas ";
        appendList(out, store_.lessons[f.examples], [&](const facts::Lesson& lesson) {
            out += std::to_string(lesson.row);
            out += " (día ";
            appendAnsi(out, text(lesson.day));
            out += ", ";
            appendAnsi(out, text(lesson.interval));
            out += ')';
        });
        if (count > f.examples.size) out += ", …";
        out += " de SOLUC";
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::FinishedReplacement& f) const {
        out +=
            "una exportación anterior se interrumpió mientras sustituía las tablas de intercambio; antes de "
            "leerlas o escribirlas, esta conversión ha completado la sustitución";
        if (f.tables.size > 0) {
            out += " (";
            appendList(out, store_.tables[f.tables], [&](TextId table) { appendAnsi(out, text(table)); });
            out += ')';
        }
        out += ", de modo que todas son las de esa exportación";
    }

    const facts::Store& store_;
    const ReportElements* elements_;
};

}  // namespace

// Whether the element is named by number is settled here, by the elements
// the report has at the time.
facts::Element ConversionReport::keep(ReportElementRef element) {
    if (elements_ && element.number != kUnnumbered) return {element.kind, element.number};
    return {element.kind, kUnnumbered, keep(element.id), keep(element.name)};
}

void ConversionReport::lostCharacters(ReportElementRef element, std::string_view table,
                                      std::string_view column, std::string_view original,
                                      std::string_view stored) {
    store_.facts.emplace_back(
        facts::LostCharacters{keep(element), keep(table), keep(column), keep(original), keep(stored)});
}

void ConversionReport::cutText(ReportElementRef element, std::string_view table, std::string_view column,
                               std::string_view text, std::size_t width) {
    store_.facts.emplace_back(facts::CutText{keep(element), keep(table), keep(column), keep(text),
                                             static_cast<std::uint32_t>(width)});
}

void ConversionReport::changedCode(ReportElementRef element, std::string_view table, std::string_view column,
                                   std::string_view base, std::string_view code) {
    store_.facts.emplace_back(
        facts::ChangedCode{keep(element), keep(table), keep(column), keep(base), keep(code)});
}

void ConversionReport::repeatedIdentifier(ReportElementRef element, std::string_view table,
                                          std::size_t firstRow, std::string_view firstName) {
    store_.facts.emplace_back(facts::RepeatedIdentifier{
        keep(element), keep(table), static_cast<std::uint32_t>(firstRow), keep(firstName)});
}

void ConversionReport::unreadEntity(ReportElementRef element, std::string_view table, std::string_view column,
                                    std::string_view entity, std::string_view value) {
    store_.facts.emplace_back(
        facts::UnreadEntity{keep(element), keep(table), keep(column), keep(entity), keep(value)});
}

void ConversionReport::groupNameNotSplit(ReportElementRef group, std::string_view curso,
                                         std::string_view nivel, std::string_view grupo) {
    store_.facts.emplace_back(facts::GroupNameNotSplit{keep(group), keep(curso), keep(nivel), keep(grupo)});
}

void ConversionReport::hoursNotANumber(ReportElementRef subject, std::string_view hours) {
    store_.facts.emplace_back(facts::HoursNotANumber{keep(subject), keep(hours)});
}

void ConversionReport::impossibleHours(ReportElementRef subject, std::string_view hours, bool noneOrFewer,
                                       int mostInAWeek, std::string_view sessions) {
    store_.facts.emplace_back(
        facts::ImpossibleHours{keep(subject), keep(hours), keep(sessions), mostInAWeek, noneOrFewer});
}

void ConversionReport::teacherLeftOut(ReportElementRef teacher,
                                      const std::vector<ReportAssignment>& assignments, bool inNoRow) {
    const facts::Element element = keep(teacher);
    const auto list = store_.assignments.add(assignments, [this](const ReportAssignment& a) {
        return facts::Assignment{keep(a.subject), keep(a.group)};
    });
    if (inNoRow)
        store_.facts.emplace_back(facts::TeacherInNoRow{element, list});
    else
        store_.facts.emplace_back(facts::TeacherLeftOut{element, list});
}

void ConversionReport::missingElement(ReportElementRef element, std::string_view catalogue,
                                      std::string_view column,
                                      const std::vector<ReportAssignment>& assignments) {
    const facts::Element kept = keep(element);
    const auto list = store_.assignments.add(assignments, [this](const ReportAssignment& a) {
        return facts::Assignment{keep(a.subject), keep(a.group)};
    });
    store_.facts.emplace_back(facts::MissingElement{kept, keep(column), keep(catalogue), list});
}

void ConversionReport::unknownCode(std::string_view column, std::string_view catalogue, std::string_view code,
                                   std::size_t count, const std::vector<std::size_t>& rows) {
    const auto list = store_.rows.add(rows, [](std::size_t row) { return row; });
    store_.facts.emplace_back(facts::UnknownCode{keep(code), keep(column), keep(catalogue),
                                                 static_cast<std::uint32_t>(count), list});
}

void ConversionReport::unplacedLessons(std::size_t count, const std::vector<std::size_t>& rows) {
    const auto list = store_.rows.add(rows, [](std::size_t row) { return row; });
    store_.facts.emplace_back(facts::UnplacedLessons{static_cast<std::uint32_t>(count), list});
}

void ConversionReport::finishedReplacement(const std::vector<std::string>& tables) {
    const auto list = store_.tables.add(tables, [this](const std::string& table) { return keep(table); });
    store_.facts.emplace_back(facts::FinishedReplacement{list});
}

void ConversionReport::lessonsOutsideTheirDay(std::size_t count, const std::vector<ReportLesson>& examples) {
    const auto list = store_.lessons.add(examples, [this](const ReportLesson& lesson) {
        return facts::Lesson{lesson.row, keep(lesson.day), keep(lesson.interval)};
    });
    store_.facts.emplace_back(facts::LessonsOutsideDay{static_cast<std::uint32_t>(count), list});
}

std::vector<ReportEntry> ConversionReport::entries() const {
    const FactReader reader(store_, elements_.get());
    std::vector<ReportEntry> entries;
    reader.forEachEntry([&](std::size_t first, std::size_t last, const FactHead& head) {
        ReportEntry entry;
        entry.kind = head.kind;
        entry.element = {head.element.kind, fromAnsi(head.element.id), fromAnsi(head.element.name)};
        entry.table = head.table;
        reader.appendColumns(entry.column, first, last);
        reader.appendDetails(entry.detail, first, last);
        entries.push_back(std::move(entry));
    });
    return entries;
}

std::size_t ConversionReport::count(ReportKind kind) const {
    std::size_t n = 0;
    FactReader(store_, elements_.get()).forEachEntry([&](std::size_t, std::size_t, const FactHead& head) {
        if (head.kind == kind) ++n;
    });
    return n;
}

std::string ConversionReport::text() const {
    if (empty()) return {};
    const FactReader reader(store_, elements_.get());
    // The entries of each kind, as the facts they span: the text lists
    // them kind by kind.
    struct Entry {
        std::uint32_t first, last;
    };
    std::array<std::vector<Entry>, kReportKinds> byKind;
    std::size_t total = 0;
    reader.forEachEntry([&](std::size_t first, std::size_t last, const FactHead& head) {
        byKind[static_cast<std::size_t>(head.kind)].push_back(
            {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last)});
        ++total;
    });

    std::string text = "Informe de la conversión: ";
    appendCounted(text, total, "aviso", "avisos");
    text += '\n';
    for (std::size_t k = 0; k < kReportKinds; ++k) {
        if (byKind[k].empty()) continue;
        char count[32];
        std::snprintf(count, sizeof count, "%6zu  ", byKind[k].size());
        text += count;
        text += kTitles[k];
        text += '\n';
    }
    const auto appendEntries = [&](auto& out) {
        for (std::size_t k = 0; k < kReportKinds; ++k) {
            if (byKind[k].empty()) continue;
            out += '\n';
            out += kTitles[k];
            out += ":\n";
            for (const Entry& e : byKind[k]) reader.appendLine(out, e.first, e.last, reader.head(e.first));
        }
    };
    // Measured, then written once into a string of that size.
    TextLength size{text.size()};
    appendEntries(size);
    text.reserve(size.size);
    appendEntries(text);
    return text;
}

void saveReportText(std::string_view text, const std::filesystem::path& path) {
    try {
        AtomicFile file(path);
        file.write(text);
        file.commit();
    } catch (const std::system_error& e) {
        throw Error("No se puede guardar el informe: " + writeFailure(e.code().value(), path));
    }
}

}  // namespace lantrevo

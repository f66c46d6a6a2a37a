/*
 * Collects the facts a conversion meets and words them as the person's report. Each recording
 * method appends one fact to store_, with its texts stored through keep and its lists in side
 * arrays. FactReader reads them back, groups consecutive facts about one element, table and kind
 * into entries, and writes each entry as a line. sortEntries splits the entries into three
 * sections, most serious first, orders them by kind and then by arrival, and notes whether
 * attention is needed on the document's side, the timetable's side or both, which picks the
 * advice. text measures the whole report before writing it once, and saveReportText stores that
 * text in a file.
 */
#include "exchange/ConversionReport.h"

#include "exchange/Error.h"
#include "exchange/FileErrors.h"
#include "formats/AtomicFile.h"
#include "formats/CodePage.h"

#include <array>
#include <string>
#include <system_error>
#include <type_traits>
#include <variant>

namespace lantrevo {
namespace {

// Sizes kSections, kParts, Sorted and byKind, and indexOf indexes them all by ReportSection's
// value. So the three sections must be 0, 1 and 2, in the order of kSections.
constexpr std::size_t kReportSections = 3;

// Used everywhere a section selects a row of the fixed arrays below.
std::size_t indexOf(ReportSection section) { return static_cast<std::size_t>(section); }

// The sections as the person reads them, in the order of ReportSection.
struct SectionWords {
    const char* title;
    const char* advice;
};
// Titles and default advice per section. The first section's advice is replaced by advice() when
// the timetable is involved.
constexpr std::array<SectionWords, kReportSections> kSections = {{
    {"Requiere su atención",
     "Sin corregirlo, el horario saldrá incompleto o con errores: corríjalo en SAGA y vuelva a exportar, o "
     "complételo a mano en Merivane."},
    {"Merivane lo mostrará de otra manera",
     "No hace falta hacer nada: Merivane mostrará estos datos así; si los prefiere de otra manera, "
     "cámbielos en SAGA y vuelva a exportar."},
    {"Para su información", "No hace falta hacer nada: es solo para que lo sepa."},
}};
// The advice on what needs attention when it all comes from the timetable
// (an import), and when it comes from both sides.
constexpr const char* kAttentionFromTimetable =
    "Sin corregirlo, SAGA recibirá un horario incompleto o con errores: corríjalo en Merivane, guarde el "
    "horario y vuelva a importar.";
// Used when entries needing attention come from both the document and the timetable, or from a
// fact that may come from either side.
constexpr const char* kAttentionFromBoth =
    "Sin corregirlo, el horario saldrá incompleto o con errores: corríjalo en SAGA o en Merivane y vuelva a "
    "convertir los datos.";

// How the report names a kind of element.
struct ElementWords {
    const char* noun;   // at the start of a line
    const char* lower;  // within a sentence
    bool feminine;
};

// Returns references to function-level statics, so callers may keep the pointers. Code and any
// value outside the switch share the last return.
const ElementWords& words(ElementKind kind) {
    static constexpr ElementWords subject{"Asignatura", "asignatura", true};
    static constexpr ElementWords teacher{"Profesor", "profesor", false};
    static constexpr ElementWords room{"Aula", "aula", true};
    static constexpr ElementWords group{"Grupo", "grupo", false};
    static constexpr ElementWords code{"Código", "código", false};
    switch (kind) {
    case ElementKind::Subject:
        return subject;
    case ElementKind::Teacher:
        return teacher;
    case ElementKind::Room:
        return room;
    case ElementKind::Group:
        return group;
    case ElementKind::Code:
        break;
    }
    return code;
}

// The kind of element a catalogue table holds.
ElementKind catalogueKind(std::string_view catalogue) {
    // Any catalogue not named here is treated as a code, so its lines are worded with "Código".
    if (catalogue == "ASIGNOMT") return ElementKind::Subject;
    if (catalogue == "PROFT") return ElementKind::Teacher;
    if (catalogue == "AULAT") return ElementKind::Room;
    if (catalogue == "GRUPOST") return ElementKind::Group;
    return ElementKind::Code;
}

// What a column holds of its element, as the person calls it.
std::string_view field(std::string_view column) {
    // Columns not listed fall back to a generic wording rather than their raw name.
    if (column == "NOMBRE") return "su nombre";
    if (column == "IDSAGA") return "su identificador";
    if (column == "HORAS") return "el texto de sus horas";
    if (column == "NIVEL") return "su nivel";
    if (column == "CURSO") return "su curso";
    if (column == "GRUPO") return "la letra de su grupo";
    if (column == "DESCRIP") return "su descripción";
    return "uno de sus datos";
}

// "el código", "el código largo": the codes a catalogue row gets.
std::string_view codeField(std::string_view column) {
    // Only CODLARGO gets the long wording; every other column is "el código".
    return column == "CODLARGO" ? "el código largo" : "el código";
}

// The identifier goes back to SAGA as the table holds it: whatever changed
// it reaches the document at the next import.
bool isIdentifier(std::string_view column) { return column == "IDSAGA"; }

// A text the report writes, or only measures: the report's text is sized
// before it is written, so that a district's report of megabytes is written
// once into a string of its exact size, without a growing string's copies
// and slack adding to the run's peak memory.
struct TextLength {
    // Counts bytes as std::string's += would append them, so one function template can either
    // measure or write the same text.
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

// The writing overload converts the code-page text to UTF-8 before appending it.
void appendAnsi(std::string& out, std::string_view ansi) { out += fromAnsi(ansi); }

// The table is built once, on the first measurement, because the code page is converted byte by
// byte. A byte whose UTF-8 form is two bytes then adds 2, the same as a full conversion would.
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

// The quote marks are literal UTF-8 and are not converted; only the quoted text goes through the
// code page.
template <typename Out>
void appendQuoted(Out& out, std::string_view ansi) {
    out += "«";
    appendAnsi(out, ansi);
    out += "»";
}

// "1 asignación", "2 asignaciones".
template <typename Out>
void appendCounted(Out& out, std::size_t n, const char* one, const char* many) {
    // The count is written in plain digits, with no separators.
    out += std::to_string(n);
    out += ' ';
    out += n == 1 ? one : many;
}

// Each of items by appendItem, ", " between them.
template <typename Out, typename Items, typename AppendItem>
void appendList(Out& out, const Items& items, AppendItem appendItem) {
    // Nothing is written for an empty list, and no separator is written before the first item.
    bool first = true;
    for (const auto& item : items) {
        if (!first) out += ", ";
        first = false;
        appendItem(item);
    }
}

// Profesor "Ana Ruiz" (id P-17): the element as SAGA names it, its name
// first.
template <typename Out>
void appendElement(Out& out, const ReportElementRef& element) {
    // The name and id are independent. For example, an empty name with id "P-17" gives "Profesor
    // (id P-17)", and both empty give "Profesor (sin id)".
    out += words(element.kind).noun;
    if (!element.name.empty()) {
        out += " \"";
        appendAnsi(out, element.name);
        out += '"';
    }
    if (element.id.empty()) {
        out += " (sin id)";
    } else {
        out += " (id ";
        appendAnsi(out, element.id);
        out += ')';
    }
}

// "otro profesor", "otra asignatura".
template <typename Out>
void appendAnother(Out& out, ElementKind kind) {
    // The gender flag in words() picks the article, so every kind of element agrees in one place.
    out += words(kind).feminine ? "otra " : "otro ";
    out += words(kind).lower;
}

// What every fact has, whatever its kind: what an entry's facts share, and
// what its line names before the details.
struct FactHead {
    // The defaults describe a head that names an element. head() clears namesElement only for
    // facts with neither element nor code.
    ReportKind kind = ReportKind::CutText;
    bool namesElement = true;
    ReportElementRef element;
    std::string_view table;
    std::string_view column;
};

// Consecutive facts about one element, table and kind make one entry.
bool sameEntry(const FactHead& a, const FactHead& b) {
    // The column is deliberately not compared. For example, two cut-text facts on NOMBRE and
    // DESCRIP of the same teacher in PROFT make one entry, whose line lists "NOMBRE, DESCRIP".
    return a.kind == b.kind && a.element.kind == b.element.kind && a.table == b.table &&
           a.element.id == b.element.id && a.element.name == b.element.name;
}

// Which section a fact belongs in: what the person should do about it.
template <typename Fact>
ReportSection sectionOf(const Fact& fact, std::string_view column) {
    // The section depends on the column only for lost or cut text, where an identifier is more
    // serious than a name.
    switch (fact.kind) {
    case ReportKind::FinishedReplacement:
    case ReportKind::KeptCode:
    case ReportKind::KeptCodes:
    case ReportKind::PreviousCodesUnread:
        return ReportSection::ForInformation;
    case ReportKind::GroupNameNotSplit:
    case ReportKind::ChangedCode:
        return ReportSection::ShownDifferently;
    // A name is only shown; an identifier that changed comes back to SAGA
    // changed, and finds nothing there.
    case ReportKind::LostCharacters:
    case ReportKind::CutText:
        return isIdentifier(column) ? ReportSection::NeedsAttention : ReportSection::ShownDifferently;
    // Every kind not listed above falls here and needs attention.
    default:
        return ReportSection::NeedsAttention;
    }
}

// Facts that the timetable's tables gave (the import's), whose remedy is in
// Merivane.
template <typename Fact>
constexpr bool fromTimetable() {
    // Decides which advice an entry needing attention gets. Checked on an entry's first fact only,
    // which shares its kind with the rest of the entry.
    return std::is_same_v<Fact, facts::UnknownCode> || std::is_same_v<Fact, facts::UnplacedLessons> ||
           std::is_same_v<Fact, facts::LessonsOutsideDay> || std::is_same_v<Fact, facts::TimetableEmptied> ||
           std::is_same_v<Fact, facts::NotInDocument>;
}

// Facts whose remedy may be on either side: an element of the timetable
// that SAGA no longer has was removed in SAGA, or belongs to another school.
template <typename Fact>
constexpr bool fromBothSides() {
    // sortEntries checks this before fromTimetable, so a NotInDocument fact sets both flags even
    // though it also counts as the timetable's.
    return std::is_same_v<Fact, facts::NotInDocument>;
}

// The facts of a report as the report reads them back: their texts, lists
// and elements, and their words.
class FactReader {
public:
    // elements may be null. element() reads it only for a numbered element, and keep() numbers
    // elements only when the report has elements.
    FactReader(const facts::Store& store, const ReportElements* elements)
        : store_(store), elements_(elements) {}

    std::size_t size() const { return store_.facts.size(); }

    // The requires-expressions choose by the fact's members. A fact with an element names it, a
    // fact with a code is named by that code, and one with neither names nothing and gets
    // namesElement false.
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
        // Entries are runs of consecutive facts. For example, facts A, A, B with A and B different
        // give onEntry(0, 2, A) and then onEntry(2, 3, B). An empty store calls nothing.
        std::size_t first = 0;
        FactHead firstHead;
        for (std::size_t i = 0; i < size(); ++i) {
            FactHead next = head(i);
            if (i > first && !sameEntry(firstHead, next)) {
                onEntry(first, i, firstHead);
                first = i;
            }
            // The head is taken only at the start of an entry, so each following fact is compared
            // with the entry's first fact, not with the one before it.
            if (i == first) firstHead = next;
        }
        if (size() > 0) onEntry(first, size(), firstHead);
    }

    // The entry's section: the most serious of its facts'.
    ReportSection section(std::size_t first, std::size_t last) const {
        // Relies on more serious sections having lower values. For example, cut text on NOMBRE
        // (shown differently) and on IDSAGA (needs attention) in one entry put it under needs
        // attention.
        ReportSection section = ReportSection::ForInformation;
        for (std::size_t i = first; i < last; ++i) {
            const ReportSection s =
                std::visit([&](const auto& f) { return sectionOf(f, column(i)); }, store_.facts[i]);
            if (s < section) section = s;
        }
        return section;
    }

    // Resolved at compile time per alternative, so only the variant's active type is inspected at
    // run time.
    bool fromTimetable(std::size_t fact) const {
        return std::visit([](const auto& f) { return lantrevo::fromTimetable<std::decay_t<decltype(f)>>(); },
                          store_.facts[fact]);
    }

    bool fromBothSides(std::size_t fact) const {
        return std::visit([](const auto& f) { return lantrevo::fromBothSides<std::decay_t<decltype(f)>>(); },
                          store_.facts[fact]);
    }

    // An entry's columns, ", " between them.
    template <typename Out>
    void appendColumns(Out& out, std::size_t first, std::size_t last) const {
        // Columns are listed once per fact in arrival order, so a column repeated by two facts
        // appears twice.
        for (std::size_t i = first; i < last; ++i) {
            if (i > first) out += ", ";
            out += column(i);
        }
    }

    // What an entry's facts say, "; " between them.
    template <typename Out>
    void appendDetails(Out& out, std::size_t first, std::size_t last) const {
        for (std::size_t i = first; i < last; ++i) {
            if (i > first) out += "; ";
            std::visit([&](const auto& f) { appendDetail(out, f); }, store_.facts[i]);
        }
    }

    // The entry's line: the element as SAGA names it, what happens in
    // Merivane, and for the curious the table and columns it concerns.
    template <typename Out>
    void appendLine(Out& out, std::size_t first, std::size_t last, const FactHead& head) const {
        // Facts with no element, such as a whole set of tables, start straight with their details.
        if (head.namesElement) {
            if (head.element.kind == ElementKind::Code)
                appendCode(out, first);
            else
                appendElement(out, head.element);
            out += ": ";
        }
        appendDetails(out, first, last);
        // A fact about the whole set of tables names the tables it is about.
        if (!head.table.empty()) {
            out += " (";
            out += head.table;
            out += ", ";
            appendColumns(out, first, last);
            out += ')';
        } else if (const auto* f = std::get_if<facts::FinishedReplacement>(&store_.facts[first])) {
            appendTables(out, f->tables);
        } else if (const auto* f = std::get_if<facts::PreviousCodesUnread>(&store_.facts[first])) {
            appendTables(out, f->tables);
        }
    }

    // " (ASIGT.DBF, PROFT.DBF)": the tables a fact about the set names; none
    // for an empty list.
    template <typename Out>
    void appendTables(Out& out, facts::List<TextId> tables) const {
        // A set-level fact with an empty table list ends its line without parentheses.
        if (tables.size == 0) return;
        out += " (";
        appendList(out, store_.tables[tables], [&](TextId table) { appendAnsi(out, text(table)); });
        out += ')';
    }

private:
    // The two overloads let the same generic code call text() on a field that is either a pooled
    // TextId or a fixed string_view.
    std::string_view text(TextId id) const { return store_.texts[id]; }
    static std::string_view text(std::string_view fixed) { return fixed; }

    std::string_view column(std::size_t fact) const {
        return std::visit([this](const auto& f) { return text(f.column); }, store_.facts[fact]);
    }

    ReportElementRef element(const facts::Element& e) const {
        // A numbered element is looked up in elements_ at reading time; otherwise its kept id and
        // name are used. Note that ReportElementRef takes the id before the name.
        if (e.number != kUnnumbered) return elements_->element(e.kind, e.number);
        return {e.kind, text(e.id), text(e.name)};
    }

    // A code of the timetable that no catalogue row has: "Aula con el
    // código «B12»".
    template <typename Out>
    void appendCode(Out& out, std::size_t fact) const {
        // Only reached for an entry whose head came from a fact carrying a code.
        const auto& f = std::get<facts::UnknownCode>(store_.facts[fact]);
        out += words(catalogueKind(text(f.catalogue))).noun;
        // TextPool::kEmpty marks a row with no code at all, which gets a separate wording instead
        // of empty quotes.
        if (f.code == TextPool::kEmpty) {
            out += " sin código";
        } else {
            out += " con el código ";
            appendQuoted(out, text(f.code));
        }
    }

    // "lección n.º 4", "lecciones n.º 4, 5, …": a lesson is a row of SOLUC.
    template <typename Out>
    void appendLessonRows(Out& out, std::size_t count, facts::List<std::size_t> rows) const {
        // Only the rows kept are listed. For example, a count of 7 with rows 4, 5 and 6 kept gives
        // "lecciones n.º 4, 5, 6, …".
        out += count == 1 ? "lección n.º " : "lecciones n.º ";
        appendList(out, store_.rows[rows], [&](std::size_t row) { out += std::to_string(row); });
        // The lessons named are the first ones only.
        if (count > rows.size) out += ", …";
    }

    // "Matemáticas (1 ESO A), 2 ESO B".
    template <typename Out>
    void appendAssignments(Out& out, facts::List<facts::Assignment> assignments) const {
        // An assignment without a subject is named by its group alone, with no parentheses.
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

    // For a fact about an identifier: what it means for the import.
    template <typename Out>
    static void appendBackToSaga(Out& out, std::string_view column) {
        // Only the identifier column gets this warning; names and other columns are only shown.
        if (isIdentifier(column))
            out += ", y así volverá a SAGA al importar el horario, que no lo reconocerá";
    }

    // What each fact says, in words (UTF-8), after the element's name.

    template <typename Out>
    void appendDetail(Out& out, const facts::LostCharacters& f) const {
        // The original text is appended as kept, while the stored value goes through the code-page
        // conversion.
        const std::string_view column = text(f.column);
        out += field(column);
        out += " «";
        out += text(f.original);
        out += "» llega a Merivane como ";
        appendQuoted(out, text(f.stored));
        out += ", porque Windows-1252 no tiene alguno de sus caracteres";
        appendBackToSaga(out, column);
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::CutText& f) const {
        // The count is the byte length of the whole text. For example, a 70-byte name with width
        // 60 gives "tiene 70 caracteres y … solo guarda 60: «the first 60 bytes»".
        const std::string_view column = text(f.column);
        const std::string_view whole = text(f.text);
        out += field(column);
        out += " tiene ";
        appendCounted(out, whole.size(), "carácter", "caracteres");
        out += " y Merivane solo guarda " + std::to_string(f.width) + ": ";
        appendQuoted(out, whole.substr(0, f.width));
        appendBackToSaga(out, column);
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::ChangedCode& f) const {
        // base is the code the element would have had, and code is the one it got because another
        // element already held base.
        out += "Merivane le da ";
        out += codeField(text(f.column));
        out += ' ';
        appendQuoted(out, text(f.code));
        out += ", porque ";
        appendQuoted(out, text(f.base));
        out += " ya lo tiene ";
        appendAnother(out, f.element.kind);
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::RepeatedIdentifier& f) const {
        out += "tiene el mismo identificador que ";
        appendAnother(out, f.element.kind);
        // Without the first element's name, the line refers to it as "anterior" instead of quoting
        // it.
        if (f.firstName == TextPool::kEmpty) {
            out += " anterior, y en Merivane todo lo que lleve ese identificador irá a aquel elemento";
        } else {
            out += ", \"";
            appendAnsi(out, text(f.firstName));
            out += "\", y en Merivane todo lo que lleve ese identificador irá a \"";
            appendAnsi(out, text(f.firstName));
            out += '"';
        }
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::UnreadEntity& f) const {
        out += field(text(f.column));
        out += " hace referencia a la entidad externa '&";
        out += text(f.entity);
        out += ";', cuyo texto está fuera del documento y no se lee: ";
        // An entity that contributed nothing gets a wording of its own instead of empty quotes.
        if (f.value == TextPool::kEmpty) {
            out += "a Merivane no llega nada";
        } else {
            out += "a Merivane llega ";
            appendQuoted(out, text(f.value));
        }
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::GroupNameNotSplit& f) const {
        out += "su nombre no tiene la forma «curso nivel grupo» (como «1 ESO A»), y Merivane mostrará ";
        // "el curso «4»", or "ningún nivel" for a part the name does not give.
        const auto appendPart = [&](const char* part, TextId value) {
            if (value == TextPool::kEmpty) {
                out += "ningún ";
                out += part;
            } else {
                out += "el ";
                out += part;
                out += ' ';
                appendQuoted(out, text(value));
            }
        };
        appendPart("curso", f.curso);
        out += ", ";
        appendPart("nivel", f.nivel);
        out += " y ";
        appendPart("grupo", f.grupo);
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::HoursNotANumber& f) const {
        out += "sus horas, ";
        appendQuoted(out, text(f.hours));
        // Fixed wording: the fact carries only the text of the hours, and the line states the one
        // hour a week that replaces it.
        out += ", no son un número, y Merivane le dará 1 hora a la semana";
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::ImpossibleHours& f) const {
        out += "tiene ";
        appendQuoted(out, text(f.hours));
        out += " horas a la semana";
        // noneOrFewer covers zero or fewer hours. Otherwise the hours exceed the week's maximum
        // and the sessions text is quoted.
        if (f.noneOrFewer) {
            out += ", y Merivane no le pondrá ninguna clase";
        } else {
            out +=
                ", más de " + std::to_string(f.mostInAWeek) + ", y Merivane las recibe tal cual (sesiones ";
            appendQuoted(out, text(f.sessions));
            out += ')';
        }
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::TeacherInNoRow& f) const {
        // The count is the number of assignments kept, and decides between the singular and plural
        // wording.
        const std::size_t count = f.assignments.size;
        out +=
            "Merivane no le pondrá ninguna clase, porque de cada asignación solo pasa el último profesor "
            "que tiene en SAGA, y ";
        out += count == 1 ? std::string("no es el último en su asignación")
                          : "no es el último en ninguna de sus " + std::to_string(count) + " asignaciones";
        out += ": ";
        appendAssignments(out, f.assignments);
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::TeacherLeftOut& f) const {
        out += "Merivane no le pondrá las clases de ";
        appendCounted(out, f.assignments.size, "asignación suya", "asignaciones suyas");
        out += ", porque de cada asignación solo pasa el último profesor que tiene en SAGA: ";
        appendAssignments(out, f.assignments);
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::MissingElement& f) const {
        // The kind of the missing element names what the listed assignments will lack.
        const std::size_t count = f.assignments.size;
        out +=
            "no está en las tablas de Merivane (falta en SAGA, o su identificador pasa de 60 caracteres), "
            "y ";
        out += count == 1 ? std::string("su asignación quedará")
                          : "sus " + std::to_string(count) + " asignaciones quedarán";
        out += " sin ";
        out += words(f.element.kind).lower;
        out += ": ";
        appendAssignments(out, f.assignments);
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::UnknownCode& f) const {
        // The kind comes from the catalogue, not the element, since an unknown code belongs to no
        // element.
        const std::size_t count = f.count;
        const ElementKind kind = catalogueKind(text(f.catalogue));
        out += words(kind).feminine ? "ninguna " : "ningún ";
        out += words(kind).lower;
        out += " que viniera de SAGA tiene este código (quizá se creó en Merivane), así que ";
        appendCounted(out, count, "clase", "clases");
        out += " (";
        appendLessonRows(out, count, f.rows);
        // The verb agrees with the count of lessons, not with the number of rows kept.
        out += count == 1 ? ") llega" : ") llegan";
        out += " a SAGA con el código en lugar del identificador";
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::UnplacedLessons& f) const {
        const std::size_t count = f.count;
        appendCounted(out, count, "clase", "clases");
        out += " sin día (";
        appendLessonRows(out, count, f.rows);
        // Singular and plural differ in both the pronoun and the verb, so each has its own
        // literal.
        out += count == 1 ? "): Merivane no la ha colocado en el horario, y no pasa a SAGA"
                          : "): Merivane no las ha colocado en el horario, y no pasan a SAGA";
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::LessonsOutsideDay& f) const {
        const std::size_t count = f.count;
        appendCounted(out, count, "clase", "clases");
        // Each example lesson is followed by its day and interval in parentheses.
        out += count == 1 ? " en una hora que su día no tiene en Merivane pasa así a SAGA: lección n.º "
                          : " en horas que su día no tiene en Merivane pasan así a SAGA: lecciones n.º ";
        appendList(out, store_.lessons[f.examples], [&](const facts::Lesson& lesson) {
            out += std::to_string(lesson.row);
            out += " (día ";
            appendAnsi(out, text(lesson.day));
            out += ", ";
            appendAnsi(out, text(lesson.interval));
            out += ')';
        });
        // Examples are a prefix of the lessons, so any lessons beyond them are marked with an
        // ellipsis.
        if (count > f.examples.size) out += ", …";
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::FinishedReplacement& f) const {
        out +=
            "Una exportación anterior se interrumpió mientras sustituía las tablas de Merivane; antes de "
            "leerlas o escribirlas, esta conversión ha completado la sustitución, de modo que todas son "
            "las de esa exportación";
        // With no tables kept, the sentence ends after the replacement is reported.
        if (f.kept.size == 0) return;
        // "salvo PROFT.DBF, AULAT.DBF y DIASHORAST.DBF, que se han conservado..."
        out += " salvo ";
        const auto kept = store_.tables[f.kept];
        std::size_t at = 0;
        for (const TextId table : kept) {
            // Joins with ", " and " y " before the last. For example, three tables give "A, B y
            // C", and one gives just "A".
            if (at > 0) out += at + 1 == f.kept.size ? " y " : ", ";
            appendAnsi(out, text(table));
            ++at;
        }
        // The pronoun and verb agree with how many tables were kept.
        out += f.kept.size == 1 ? ", que se ha conservado tal como estaba, porque Merivane la guardó"
                                : ", que se han conservado tal como estaban, porque Merivane las guardó";
        out += " después de la exportación interrumpida";
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::KeptCode& f) const {
        out += "conserva ";
        out += codeField(text(f.column));
        out += ' ';
        appendQuoted(out, text(f.code));
        out += " que le dio la exportación anterior, con el que Merivane ya ";
        // The pronoun agrees with the element kind's gender.
        out += words(f.element.kind).feminine ? "la" : "lo";
        out += " conoce (una primera exportación le daría ";
        appendQuoted(out, text(f.firstExport));
        out += ')';
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::KeptCodes& f) const {
        appendCounted(out, f.count, "código", "códigos");
        out += f.count == 1 ? " de la exportación anterior se conserva"
                            : " de la exportación anterior se conservan";
        out += ", de modo que Merivane reconoce por su código a cada elemento que ya tenía";
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::PreviousCodesUnread& f) const {
        // The count of tables picks between "esta tabla" and "estas tablas".
        out += f.tables.size == 1
                   ? "No se han podido leer los códigos que dio la exportación anterior en esta "
                     "tabla"
                   : "No se han podido leer los códigos que dio la exportación anterior en estas "
                     "tablas";
        out +=
            " (falta, está dañada o no es de una exportación de SAGA): sus elementos reciben códigos "
            "nuevos, como en una primera exportación, y puede que no coincidan con los que Merivane ya "
            "tenía";
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::TimetableEmptied& f) const {
        out += "DIASHORAST tenía ";
        appendCounted(out, f.timeSlots, "franja horaria", "franjas horarias");
        out +=
            " de un horario ya calculado en Merivane, y la exportación la ha vaciado: Merivane tendrá que "
            "calcular el horario de nuevo antes de importarlo";
    }

    template <typename Out>
    void appendDetail(Out& out, const facts::NotInDocument& f) const {
        out += "no está en este documento de SAGA, pero ";
        appendCounted(out, f.lessons, "clase del horario", "clases del horario");
        // The pronoun agrees with the element's gender and the verb with the count of lessons.
        out += words(f.element.kind).feminine ? (f.lessons == 1 ? " la lleva" : " la llevan")
                                              : (f.lessons == 1 ? " lo lleva" : " lo llevan");
        out += ", y SAGA ";
        out += f.lessons == 1 ? "la recibirá" : "las recibirá";
        out += " con un identificador que no conoce";
    }

    // Held by reference, so a FactReader must not outlive the report whose store it reads.
    const facts::Store& store_;
    const ReportElements* elements_;
};

// The entries of a report by section, each as the facts it spans, in the
// order of their kinds and, within a kind, the order the run met them.
struct Entry {
    // A half-open range [first, last) of fact indices, narrowed to 32 bits to keep the sorted
    // lists small.
    std::uint32_t first, last;
};
// Built anew by each reading method; nothing here is cached between calls.
struct Sorted {
    std::array<std::vector<Entry>, kReportSections> sections;
    // Whether what needs attention comes from SAGA's side, the timetable's, or both.
    bool attentionFromSaga = false;
    bool attentionFromTimetable = false;
};

// Entries are first bucketed by section and kind, then concatenated per section. Lines therefore
// follow ReportKind's order and, within a kind, the order of arrival. This requires kReportKinds
// to exceed every ReportKind value.
Sorted sortEntries(const FactReader& reader) {
    std::array<std::array<std::vector<Entry>, kReportKinds>, kReportSections> byKind;
    Sorted sorted;
    reader.forEachEntry([&](std::size_t first, std::size_t last, const FactHead& head) {
        const ReportSection section = reader.section(first, last);
        byKind[indexOf(section)][static_cast<std::size_t>(head.kind)].push_back(
            {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last)});
        if (section == ReportSection::NeedsAttention) {
            // Only entries needing attention set the flags. Facts that may come from either side
            // set both, and the others set one by their type.
            if (reader.fromBothSides(first))
                sorted.attentionFromTimetable = sorted.attentionFromSaga = true;
            else
                (reader.fromTimetable(first) ? sorted.attentionFromTimetable : sorted.attentionFromSaga) =
                    true;
        }
    });
    // Concatenating the buckets in kind order gives each section its final order.
    for (std::size_t s = 0; s < kReportSections; ++s)
        for (const auto& entries : byKind[s])
            sorted.sections[s].insert(sorted.sections[s].end(), entries.begin(), entries.end());
    return sorted;
}

// Only the needs-attention section varies. Its advice comes from the timetable alone when nothing
// came from the document, and from both when both flags are set.
const char* advice(ReportSection section, const Sorted& sorted) {
    if (section == ReportSection::NeedsAttention && sorted.attentionFromTimetable)
        return sorted.attentionFromSaga ? kAttentionFromBoth : kAttentionFromTimetable;
    return kSections[indexOf(section)].advice;
}

// "Informe de la conversión (5 avisos): 2 requieren su atención y 3 se verán
// de otra manera en Merivane".
std::string summaryOf(const Sorted& sorted) {
    // Only sections with entries are named, joined with ", " and " y " before the last. With all
    // three present, for example, the summary has the form "1 requiere su atención, 2 … y 4 …".
    struct Part {
        const char* one;
        const char* many;
    };
    static constexpr std::array<Part, kReportSections> kParts = {{
        {"requiere su atención", "requieren su atención"},
        {"se verá de otra manera en Merivane", "se verán de otra manera en Merivane"},
        {"es para su información", "son para su información"},
    }};
    std::size_t total = 0;
    // Indices of non-empty sections, kept so that the joining words depend only on the sections
    // actually named.
    std::vector<std::size_t> present;
    for (std::size_t s = 0; s < kReportSections; ++s) {
        total += sorted.sections[s].size();
        if (!sorted.sections[s].empty()) present.push_back(s);
    }
    std::string summary = "Informe de la conversión (";
    appendCounted(summary, total, "aviso", "avisos");
    summary += "): ";
    for (std::size_t i = 0; i < present.size(); ++i) {
        if (i > 0) summary += i + 1 == present.size() ? " y " : ", ";
        const std::size_t n = sorted.sections[present[i]].size();
        appendCounted(summary, n, kParts[present[i]].one, kParts[present[i]].many);
    }
    return summary;
}

}  // namespace

// Whether the element is named by number is settled here, by the elements
// the report has at the time.
facts::Element ConversionReport::keep(ReportElementRef element) {
    // A numbered element is recorded by number only when the report has elements to look it up in
    // later. Otherwise its id and name are copied into the store.
    if (elements_ && element.number != kUnnumbered) return {element.kind, element.number};
    return {element.kind, kUnnumbered, keep(element.id), keep(element.name)};
}

void ConversionReport::lostCharacters(ReportElementRef element, std::string_view table,
                                      std::string_view column, std::string_view original,
                                      std::string_view stored) {
    // Each recording method appends exactly one fact, so entries group consecutive calls about the
    // same element and table.
    store_.facts.emplace_back(
        facts::LostCharacters{keep(element), keep(table), keep(column), keep(original), keep(stored)});
}

void ConversionReport::cutText(ReportElementRef element, std::string_view table, std::string_view column,
                               std::string_view text, std::size_t width) {
    // The width is narrowed to 32 bits to fit the fact's field.
    store_.facts.emplace_back(facts::CutText{keep(element), keep(table), keep(column), keep(text),
                                             static_cast<std::uint32_t>(width)});
}

void ConversionReport::changedCode(ReportElementRef element, std::string_view table, std::string_view column,
                                   std::string_view base, std::string_view code) {
    store_.facts.emplace_back(
        facts::ChangedCode{keep(element), keep(table), keep(column), keep(base), keep(code)});
}

void ConversionReport::repeatedIdentifier(ReportElementRef element, std::string_view table,
                                          std::string_view firstName) {
    store_.facts.emplace_back(facts::RepeatedIdentifier{keep(element), keep(table), keep(firstName)});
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
    // The assignments are copied into the store's side array, and the fact keeps only a list
    // referring to them. inNoRow then picks between the two kinds of fact.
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
    // The catalogue becomes the fact's table, so the line ends with that catalogue and the column.
    store_.facts.emplace_back(facts::MissingElement{kept, keep(column), keep(catalogue), list});
}

void ConversionReport::unknownCode(std::string_view column, std::string_view catalogue, std::string_view code,
                                   std::size_t count, const std::vector<std::size_t>& rows) {
    // The row numbers are copied as given, and the separate count may exceed how many are kept.
    const auto list = store_.rows.add(rows, [](std::size_t row) { return row; });
    store_.facts.emplace_back(facts::UnknownCode{keep(code), keep(column), keep(catalogue),
                                                 static_cast<std::uint32_t>(count), list});
}

void ConversionReport::unplacedLessons(std::size_t count, const std::vector<std::size_t>& rows) {
    const auto list = store_.rows.add(rows, [](std::size_t row) { return row; });
    store_.facts.emplace_back(facts::UnplacedLessons{static_cast<std::uint32_t>(count), list});
}

void ConversionReport::finishedReplacement(const std::vector<std::string>& tables,
                                           const std::vector<std::string>& keptNewer) {
    // Both lists go to the same tables array. An empty keptNewer adds an empty list, which ends
    // the detail with no exceptions.
    const auto list = store_.tables.add(tables, [this](const std::string& table) { return keep(table); });
    const auto kept = store_.tables.add(keptNewer, [this](const std::string& table) { return keep(table); });
    store_.facts.emplace_back(facts::FinishedReplacement{list, kept});
}

void ConversionReport::lessonsOutsideTheirDay(std::size_t count, const std::vector<ReportLesson>& examples) {
    // Each example's day and interval are kept as texts for the line.
    const auto list = store_.lessons.add(examples, [this](const ReportLesson& lesson) {
        return facts::Lesson{lesson.row, keep(lesson.day), keep(lesson.interval)};
    });
    store_.facts.emplace_back(facts::LessonsOutsideDay{static_cast<std::uint32_t>(count), list});
}

void ConversionReport::keptCode(ReportElementRef element, std::string_view table, std::string_view column,
                                std::string_view code, std::string_view firstExport) {
    store_.facts.emplace_back(
        facts::KeptCode{keep(element), keep(table), keep(column), keep(code), keep(firstExport)});
}

void ConversionReport::keptCodes(std::string_view table, std::string_view column, std::size_t count) {
    store_.facts.emplace_back(facts::KeptCodes{keep(table), keep(column), static_cast<std::uint32_t>(count)});
}

void ConversionReport::previousCodesUnread(const std::vector<std::string>& tables) {
    const auto list = store_.tables.add(tables, [this](const std::string& table) { return keep(table); });
    store_.facts.emplace_back(facts::PreviousCodesUnread{list});
}

void ConversionReport::timetableEmptied(std::size_t timeSlots) {
    store_.facts.emplace_back(facts::TimetableEmptied{static_cast<std::uint32_t>(timeSlots)});
}

void ConversionReport::notInDocument(ReportElementRef element, std::string_view column, std::size_t lessons) {
    store_.facts.emplace_back(
        facts::NotInDocument{keep(element), keep(column), static_cast<std::uint32_t>(lessons)});
}

// Gives one structured entry per group of facts, in arrival order, without the section sorting.
// The id and name are converted to UTF-8 here.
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
        entry.section = reader.section(first, last);
        entries.push_back(std::move(entry));
    });
    return entries;
}

// Counts entries, not facts. For example, two cut-text facts on the same element and table count
// as 1.
std::size_t ConversionReport::count(ReportKind kind) const {
    std::size_t n = 0;
    FactReader(store_, elements_.get()).forEachEntry([&](std::size_t, std::size_t, const FactHead& head) {
        if (head.kind == kind) ++n;
    });
    return n;
}

// Sections without entries are skipped, so the result has between zero and three items.
std::vector<ReportSectionText> ConversionReport::sections() const {
    const FactReader reader(store_, elements_.get());
    const Sorted sorted = sortEntries(reader);
    std::vector<ReportSectionText> sections;
    for (std::size_t s = 0; s < kReportSections; ++s) {
        if (sorted.sections[s].empty()) continue;
        const auto section = static_cast<ReportSection>(s);
        ReportSectionText text{section, kSections[s].title, advice(section, sorted), {}};
        text.lines.reserve(sorted.sections[s].size());
        for (const Entry& e : sorted.sections[s]) {
            std::string line;
            reader.appendLine(line, e.first, e.last, reader.head(e.first));
            text.lines.push_back(std::move(line));
        }
        sections.push_back(std::move(text));
    }
    return sections;
}

std::string ConversionReport::summary() const {
    // An empty report gives an empty summary, not a count of zero warnings.
    if (empty()) return {};
    return summaryOf(sortEntries(FactReader(store_, elements_.get())));
}

// The summary line comes first, then each non-empty section with its title, count, advice and
// indented lines.
std::string ConversionReport::text() const {
    if (empty()) return {};
    const FactReader reader(store_, elements_.get());
    const Sorted sorted = sortEntries(reader);
    std::string text = summaryOf(sorted);
    text += '\n';
    const auto appendSections = [&](auto& out) {
        for (std::size_t s = 0; s < kReportSections; ++s) {
            const std::vector<Entry>& entries = sorted.sections[s];
            if (entries.empty()) continue;
            out += '\n';
            out += kSections[s].title;
            out += " (" + std::to_string(entries.size()) + "):\n";
            out += advice(static_cast<ReportSection>(s), sorted);
            out += '\n';
            for (const Entry& e : entries) {
                out += "  ";
                reader.appendLine(out, e.first, e.last, reader.head(e.first));
                out += '\n';
            }
        }
    };
    // Measured, then written once into a string of that size.
    TextLength size{text.size()};
    // The first pass only measures; it starts from the summary's length, which is already in text.
    appendSections(size);
    // With the exact size reserved, the second pass appends without reallocating.
    text.reserve(size.size);
    appendSections(text);
    return text;
}

// The text is written through AtomicFile and then committed. A system_error from either step
// becomes an Error whose message names the path.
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

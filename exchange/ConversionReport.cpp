#include "ConversionReport.h"

#include "AtomicFile.h"
#include "CodePage.h"
#include "Error.h"
#include "FileErrors.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <system_error>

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

// The texts every fact starts with, before its own.
constexpr std::size_t kTable = 0, kColumn = 1, kOwn = 2;

// A text's length before it: one byte, or for a long text a mark and four.
constexpr unsigned char kLongText = 0xFF;
constexpr std::size_t lengthSize(std::size_t size) { return size < kLongText ? 1 : 1 + sizeof(std::uint32_t); }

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

void appendAnsi(std::string& out, std::string_view ansi) { out += fromAnsi(ansi); }

void appendQuoted(std::string& out, std::string_view ansi) {
    out += "«";
    appendAnsi(out, ansi);
    out += "»";
}

// "1 asignación", "2 asignaciones".
void appendCounted(std::string& out, std::size_t n, const char* one, const char* many) {
    out += std::to_string(n);
    out += ' ';
    out += n == 1 ? one : many;
}

void appendList(std::string& out, const std::vector<std::string_view>& texts, std::size_t from) {
    for (std::size_t i = from; i < texts.size(); ++i) {
        if (i > from) out += ", ";
        appendAnsi(out, texts[i]);
    }
}

// Assignments stored as subject and group, from texts[from] on:
// "Matemáticas (1 ESO A), 2 ESO B".
void appendAssignments(std::string& out, const std::vector<std::string_view>& texts, std::size_t from) {
    for (std::size_t i = from; i + 1 < texts.size(); i += 2) {
        if (i > from) out += ", ";
        if (texts[i].empty()) {
            appendAnsi(out, texts[i + 1]);
        } else {
            appendAnsi(out, texts[i]);
            out += " (";
            appendAnsi(out, texts[i + 1]);
            out += ')';
        }
    }
}

// "asignatura 'S-MAT1' «Matemáticas»"
void appendElement(std::string& out, ElementKind kind, std::string_view id, std::string_view name) {
    out += noun(kind);
    if (id.empty()) {
        out += " sin identificador";
    } else {
        out += " '";
        appendAnsi(out, id);
        out += '\'';
    }
    if (!name.empty()) {
        out += ' ';
        appendQuoted(out, name);
    }
}

}  // namespace

ReportKind ConversionReport::kindOf(Wording wording) {
    switch (wording) {
    case Wording::Lost: return ReportKind::LostCharacters;
    case Wording::Cut: return ReportKind::CutText;
    case Wording::Code: return ReportKind::ChangedCode;
    case Wording::Repeated: return ReportKind::RepeatedIdentifier;
    case Wording::GroupName: return ReportKind::GroupNameNotSplit;
    case Wording::NotANumber: return ReportKind::HoursNotANumber;
    case Wording::Impossible: return ReportKind::ImpossibleHours;
    case Wording::InNoRow: return ReportKind::TeacherInNoRow;
    case Wording::LeftOut: return ReportKind::TeacherLeftOut;
    case Wording::Missing:
    case Wording::Unknown: return ReportKind::MissingElement;
    case Wording::Unplaced: return ReportKind::UnplacedLessons;
    case Wording::OutsideDay: return ReportKind::LessonOutsideDay;
    case Wording::Unread: return ReportKind::UnreadEntity;
    case Wording::Finished: return ReportKind::FinishedReplacement;
    }
    return ReportKind::CutText;
}

bool ConversionReport::namesElement(Wording wording) {
    return wording != Wording::Unplaced && wording != Wording::OutsideDay && wording != Wording::Finished;
}

char* ConversionReport::reserve(std::size_t bytes) {
    // Blocks of this size hold over a thousand facts each.
    constexpr std::size_t kBlock = 64 * 1024;
    if (arena_.empty() || arena_.back().size - arena_.back().used < bytes) {
        Block block;
        block.size = std::max(kBlock, bytes);
        block.bytes = std::make_unique_for_overwrite<char[]>(block.size);
        arena_.push_back(std::move(block));
    }
    Block& block = arena_.back();
    char* at = block.bytes.get() + block.used;
    block.used += bytes;
    return at;
}

namespace {

char* put(char* at, std::string_view text) {
    if (text.size() < kLongText) {
        *at++ = static_cast<char>(text.size());
    } else {
        *at++ = static_cast<char>(kLongText);
        const auto size = static_cast<std::uint32_t>(text.size());
        std::memcpy(at, &size, sizeof size);
        at += sizeof size;
    }
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// The text at at, and where the next one starts.
std::string_view get(const char*& at) {
    std::size_t size = static_cast<unsigned char>(*at++);
    if (size == kLongText) {
        std::uint32_t longSize = 0;
        std::memcpy(&longSize, at, sizeof longSize);
        at += sizeof longSize;
        size = longSize;
    }
    const std::string_view text(at, size);
    at += size;
    return text;
}

char* putNumber(char* at, std::uint32_t number) {
    std::memcpy(at, &number, sizeof number);
    return at + sizeof number;
}

std::uint32_t getNumber(const char*& at) {
    std::uint32_t number = 0;
    std::memcpy(&number, at, sizeof number);
    at += sizeof number;
    return number;
}

std::size_t storedSize(std::string_view text) { return lengthSize(text.size()) + text.size(); }

// A fact's head: its wording, the element's kind, whether the element is
// named by number, and its count of texts; then two numbers of its own.
constexpr std::size_t kHead = 4 + 3 * sizeof(std::uint32_t);

}  // namespace

// A fact is its head, the element's number or its id and name, then its
// texts: table, column and its own.
void ConversionReport::add(Wording wording, ReportElementRef element, std::string_view table,
                           std::string_view column, std::span<const std::string_view> texts,
                           const std::vector<ReportAssignment>* assignments, std::uint32_t first,
                           std::uint32_t second) {
    const bool numbered = elements_ && element.number != kUnnumbered;
    std::size_t bytes = kHead + storedSize(table) + storedSize(column);
    bytes += numbered ? sizeof(std::uint32_t) : storedSize(element.id) + storedSize(element.name);
    for (const std::string_view text : texts) bytes += storedSize(text);
    if (assignments)
        for (const ReportAssignment& a : *assignments) bytes += storedSize(a.subject) + storedSize(a.group);

    char* at = reserve(bytes);
    *at++ = static_cast<char>(wording);
    *at++ = static_cast<char>(element.kind);
    *at++ = numbered ? 1 : 0;
    *at++ = 0;
    at = putNumber(at, static_cast<std::uint32_t>(2 + texts.size() + (assignments ? 2 * assignments->size() : 0)));
    at = putNumber(putNumber(at, first), second);
    if (numbered) {
        at = putNumber(at, element.number);
    } else {
        at = put(put(at, element.id), element.name);
    }
    at = put(put(at, table), column);
    for (const std::string_view text : texts) at = put(at, text);
    if (assignments)
        for (const ReportAssignment& a : *assignments) at = put(put(at, a.subject), a.group);
    ++facts_;
}

const char* ConversionReport::read(const char* at, Fact& fact) const {
    fact.wording = static_cast<Wording>(*at++);
    fact.element.kind = static_cast<ElementKind>(*at++);
    const bool numbered = *at++ != 0;
    ++at;
    const std::uint32_t texts = getNumber(at);
    fact.numbers[0] = getNumber(at);
    fact.numbers[1] = getNumber(at);
    if (numbered) {
        fact.element = elements_->element(fact.element.kind, getNumber(at));
    } else {
        fact.element.id = get(at);
        fact.element.name = get(at);
        fact.element.number = kUnnumbered;
    }
    fact.texts.clear();
    for (std::uint32_t i = 0; i < texts; ++i) fact.texts.push_back(get(at));
    return at;
}

template <typename OnEntry>
void ConversionReport::forEachEntry(OnEntry onEntry) const {
    // The facts of the entry under way; their text lists are reused.
    std::vector<Fact> entry(1);
    std::size_t facts = 0;
    Fact next;
    for (const Block& block : arena_) {
        const char* at = block.bytes.get();
        const char* const end = at + block.used;
        while (at < end) {
            at = read(at, next);
            if (facts > 0) {
                const Fact& first = entry[0];
                const bool joins = kindOf(first.wording) == kindOf(next.wording) &&
                                   first.element.kind == next.element.kind &&
                                   first.texts[kTable] == next.texts[kTable] &&
                                   first.element.id == next.element.id && first.element.name == next.element.name;
                if (!joins) {
                    onEntry(std::span<const Fact>(entry.data(), facts));
                    facts = 0;
                }
            }
            if (entry.size() == facts) entry.emplace_back();
            std::swap(entry[facts], next);
            ++facts;
        }
    }
    if (facts > 0) onEntry(std::span<const Fact>(entry.data(), facts));
}

void ConversionReport::lostCharacters(ReportElementRef element, std::string_view table,
                                      std::string_view column, std::string_view original,
                                      std::string_view stored) {
    const std::string_view texts[] = {original, stored};
    add(Wording::Lost, element, table, column, texts);
}

void ConversionReport::cutText(ReportElementRef element, std::string_view table, std::string_view column,
                               std::string_view text, std::size_t width) {
    const std::string_view texts[] = {text.substr(0, width)};
    add(Wording::Cut, element, table, column, texts, nullptr, static_cast<std::uint32_t>(width),
        static_cast<std::uint32_t>(text.size()));
}

void ConversionReport::changedCode(ReportElementRef element, std::string_view table, std::string_view column,
                                   std::string_view base, std::string_view code) {
    const std::string_view texts[] = {base, code};
    add(Wording::Code, element, table, column, texts);
}

void ConversionReport::repeatedIdentifier(ReportElementRef element, std::string_view table,
                                          std::size_t firstRow, std::string_view firstName) {
    const std::string_view texts[] = {firstName};
    add(Wording::Repeated, element, table, "IDSAGA", texts, nullptr, static_cast<std::uint32_t>(firstRow));
}

void ConversionReport::unreadEntity(ReportElementRef element, std::string_view table, std::string_view column,
                                    std::string_view entity, std::string_view value) {
    const std::string_view texts[] = {entity, value};
    add(Wording::Unread, element, table, column, texts);
}

void ConversionReport::groupNameNotSplit(ReportElementRef group, std::string_view curso,
                                         std::string_view nivel, std::string_view grupo) {
    const std::string_view texts[] = {curso, nivel, grupo};
    add(Wording::GroupName, group, "GRUPOST", "CURSO, NIVEL, GRUPO", texts);
}

void ConversionReport::hoursNotANumber(ReportElementRef subject, std::string_view hours) {
    const std::string_view texts[] = {hours};
    add(Wording::NotANumber, subject, "ASIGNOMT", "HORAS", texts);
}

void ConversionReport::impossibleHours(ReportElementRef subject, std::string_view hours, bool noneOrFewer,
                                       int mostInAWeek, std::string_view sessions) {
    const std::string_view texts[] = {hours, sessions};
    add(Wording::Impossible, subject, "ASIGNOMT", "HORAS", texts, nullptr, noneOrFewer ? 1 : 0,
        static_cast<std::uint32_t>(mostInAWeek));
}

void ConversionReport::teacherLeftOut(ReportElementRef teacher, const std::vector<ReportAssignment>& assignments,
                                      bool inNoRow) {
    add(inNoRow ? Wording::InNoRow : Wording::LeftOut, teacher, "ASIGT", "CPROF", {}, &assignments);
}

void ConversionReport::missingElement(ReportElementRef element, std::string_view catalogue,
                                      std::string_view column, const std::vector<ReportAssignment>& assignments) {
    const std::string_view texts[] = {catalogue};
    add(Wording::Missing, element, "ASIGT", column, texts, &assignments);
}

void ConversionReport::unknownCode(std::string_view column, std::string_view catalogue, std::string_view code,
                                   std::size_t count, const std::vector<std::size_t>& rows) {
    std::vector<std::string> numbers;
    for (const std::size_t row : rows) numbers.push_back(std::to_string(row));
    std::vector<std::string_view> texts = {catalogue};
    texts.insert(texts.end(), numbers.begin(), numbers.end());
    add(Wording::Unknown, {ElementKind::Code, code, {}}, "SOLUC", column, texts, nullptr, static_cast<std::uint32_t>(count));
}

void ConversionReport::unplacedLessons(std::size_t count, const std::vector<std::size_t>& rows) {
    std::vector<std::string> numbers;
    for (const std::size_t row : rows) numbers.push_back(std::to_string(row));
    const std::vector<std::string_view> texts(numbers.begin(), numbers.end());
    add(Wording::Unplaced, {ElementKind::Code, {}, {}}, "SOLUC", "DIA", texts, nullptr,
        static_cast<std::uint32_t>(count));
}

void ConversionReport::finishedReplacement(const std::vector<std::string>& tables) {
    const std::vector<std::string_view> texts(tables.begin(), tables.end());
    add(Wording::Finished, {ElementKind::Code, {}, {}}, "", "", texts);
}

void ConversionReport::lessonsOutsideTheirDay(std::size_t count, const std::vector<ReportLesson>& examples) {
    std::vector<std::string> numbers;
    for (const ReportLesson& lesson : examples) numbers.push_back(std::to_string(lesson.row));
    std::vector<std::string_view> texts;
    for (std::size_t i = 0; i < examples.size(); ++i)
        texts.insert(texts.end(), {numbers[i], examples[i].day, examples[i].interval});
    add(Wording::OutsideDay, {ElementKind::Code, {}, {}}, "SOLUC", "HORA", texts, nullptr,
        static_cast<std::uint32_t>(count));
}

// What one fact says, in words (UTF-8), after the element's name.
void ConversionReport::appendDetail(std::string& out, const Fact& fact) {
    const std::vector<std::string_view>& t = fact.texts;
    const std::uint32_t (&n)[2] = fact.numbers;
    switch (fact.wording) {
    case Wording::Lost:
        out += "«";
        out += t[kOwn];
        out += "» se guarda como ";
        appendQuoted(out, t[kOwn + 1]);
        break;
    case Wording::Cut:
        appendCounted(out, n[1], "carácter", "caracteres");
        out += " en una columna de " + std::to_string(n[0]) + "; se guarda ";
        appendQuoted(out, t[kOwn]);
        break;
    case Wording::Code:
        appendQuoted(out, t[kOwn]);
        out += " ya lo tenía otra fila; se le da ";
        appendQuoted(out, t[kOwn + 1]);
        break;
    case Wording::Repeated:
        out += "la fila " + std::to_string(n[0]) + " (";
        appendQuoted(out, t[kOwn]);
        out += ") tiene el mismo identificador, y las búsquedas por identificador encuentran siempre aquella";
        break;
    case Wording::Unread:
        out += "hace referencia a la entidad externa '&";
        out += t[kOwn];
        out += ";', cuyo texto está fuera del documento y no se lee: el valor queda ";
        if (t[kOwn + 1].empty())
            out += "vacío";
        else
            appendQuoted(out, t[kOwn + 1]);
        break;
    case Wording::GroupName:
        out += "se parte en CURSO ";
        appendQuoted(out, t[kOwn]);
        out += ", NIVEL ";
        appendQuoted(out, t[kOwn + 1]);
        out += " y GRUPO ";
        appendQuoted(out, t[kOwn + 2]);
        break;
    case Wording::NotANumber:
        appendQuoted(out, t[kOwn]);
        out += " no es un número: ASIGT cuenta 1 hora (SESIONES «1»)";
        break;
    case Wording::Impossible:
        appendQuoted(out, t[kOwn]);
        out += " horas";
        if (n[0]) {
            out += ": ASIGT no le da ninguna sesión";
        } else {
            out += " a la semana son más de " + std::to_string(n[1]) + ": ASIGT las pasa tal cual (SESIONES ";
            appendQuoted(out, t[kOwn + 1]);
            out += ")";
        }
        break;
    case Wording::InNoRow: {
        const std::size_t count = (t.size() - kOwn) / 2;
        out += count == 1 ? std::string("no es el último profesor de su asignación")
                          : "no es el último profesor de ninguna de sus " + std::to_string(count) +
                                " asignaciones";
        out += ", y Merivane no le pondrá clases: ";
        appendAssignments(out, t, kOwn);
        break;
    }
    case Wording::LeftOut:
        out += "ASIGT lleva a otro profesor en ";
        appendCounted(out, (t.size() - kOwn) / 2, "asignación suya", "asignaciones suyas");
        out += ": ";
        appendAssignments(out, t, kOwn);
        break;
    case Wording::Missing: {
        const std::size_t count = (t.size() - kOwn - 1) / 2;
        out += "ninguna fila de ";
        out += t[kOwn];
        out += " tiene este IDSAGA, y ASIGT no lo lleva en ";
        out += t[kColumn];
        out += count == 1 ? std::string(" en su asignación") : " en sus " + std::to_string(count) + " asignaciones";
        out += ": ";
        appendAssignments(out, t, kOwn + 1);
        break;
    }
    case Wording::Unknown: {
        const std::size_t count = n[0];
        out += "ninguna fila de ";
        out += t[kOwn];
        out += " tiene este código: ";
        appendCounted(out, count, "clase", "clases");
        out += count == 1 ? " (fila " : " (filas ";
        appendList(out, t, kOwn + 1);
        // The rows named are the first ones only.
        if (count > t.size() - kOwn - 1) out += ", …";
        out += " de SOLUC) ";
        out += count == 1 ? "lleva" : "llevan";
        out += " a SAGA el código en lugar del identificador";
        break;
    }
    case Wording::Unplaced: {
        const std::size_t count = n[0];
        appendCounted(out, count, "clase", "clases");
        out += count == 1 ? " (fila " : " (filas ";
        appendList(out, t, kOwn);
        if (count > t.size() - kOwn) out += ", …";
        out += count == 1 ? " de SOLUC) no tiene día: Merivane no la ha colocado y no pasa a SAGA"
                          : " de SOLUC) no tienen día: Merivane no las ha colocado y no pasan a SAGA";
        break;
    }
    case Wording::Finished:
        out += "una exportación anterior se interrumpió mientras sustituía las tablas de intercambio; antes de "
               "leerlas o escribirlas, esta conversión ha completado la sustitución";
        if (t.size() > kOwn) {
            out += " (";
            appendList(out, t, kOwn);
            out += ')';
        }
        out += ", de modo que todas son las de esa exportación";
        break;
    case Wording::OutsideDay: {
        const std::size_t count = n[0];
        appendCounted(out, count, "clase", "clases");
        out += count == 1 ? " lleva a SAGA una hora que su día no tiene: fila "
                          : " llevan a SAGA horas que su día no tiene: filas ";
        // Each example is its row, day and interval.
        for (std::size_t i = kOwn; i + 2 < t.size(); i += 3) {
            if (i > kOwn) out += ", ";
            appendAnsi(out, t[i]);
            out += " (día ";
            appendAnsi(out, t[i + 1]);
            out += ", ";
            appendAnsi(out, t[i + 2]);
            out += ')';
        }
        if (count > (t.size() - kOwn) / 3) out += ", …";
        out += " de SOLUC";
        break;
    }
    }
}

void ConversionReport::appendColumns(std::string& out, std::span<const Fact> facts) {
    for (const Fact& fact : facts) {
        if (&fact != &facts.front()) out += ", ";
        out += fact.texts[kColumn];
    }
}

void ConversionReport::appendDetails(std::string& out, std::span<const Fact> facts) {
    for (const Fact& fact : facts) {
        if (&fact != &facts.front()) out += "; ";
        // Each part of a joined entry says which column it is about.
        if (facts.size() > 1) {
            out += fact.texts[kColumn];
            out += ": ";
        }
        appendDetail(out, fact);
    }
}

std::vector<ReportEntry> ConversionReport::entries() const {
    std::vector<ReportEntry> entries;
    forEachEntry([&entries](std::span<const Fact> facts) {
        const Fact& first = facts.front();
        ReportEntry entry;
        entry.kind = kindOf(first.wording);
        entry.element = {first.element.kind, fromAnsi(first.element.id), fromAnsi(first.element.name)};
        entry.table = first.texts[kTable];
        appendColumns(entry.column, facts);
        appendDetails(entry.detail, facts);
        entries.push_back(std::move(entry));
    });
    return entries;
}

std::size_t ConversionReport::count(ReportKind kind) const {
    std::size_t n = 0;
    forEachEntry([&](std::span<const Fact> facts) {
        if (kindOf(facts.front().wording) == kind) ++n;
    });
    return n;
}

std::string ConversionReport::text() const {
    if (empty()) return {};
    std::array<std::string, kReportKinds> lines;
    std::array<std::size_t, kReportKinds> counts{};
    std::size_t total = 0;
    forEachEntry([&](std::span<const Fact> facts) {
        const Fact& first = facts.front();
        const auto k = static_cast<std::size_t>(kindOf(first.wording));
        std::string& out = lines[k];
        ++counts[k];
        ++total;
        out += "  ";
        // A fact about the whole set of tables names no table or column.
        if (!first.texts[kTable].empty()) {
            out += '[';
            out += first.texts[kTable];
            out += ' ';
            appendColumns(out, facts);
            out += "] ";
        }
        if (namesElement(first.wording)) {
            appendElement(out, first.element.kind, first.element.id, first.element.name);
            out += ": ";
        }
        appendDetails(out, facts);
        out += '\n';
    });

    std::string text = "Informe de la conversión: ";
    appendCounted(text, total, "aviso", "avisos");
    text += '\n';
    for (std::size_t k = 0; k < kReportKinds; ++k) {
        if (counts[k] == 0) continue;
        char count[32];
        std::snprintf(count, sizeof count, "%6zu  ", counts[k]);
        text += count;
        text += kTitles[k];
        text += '\n';
    }
    for (std::size_t k = 0; k < kReportKinds; ++k) {
        if (counts[k] == 0) continue;
        text += '\n';
        text += kTitles[k];
        text += ":\n";
        text += lines[k];
    }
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

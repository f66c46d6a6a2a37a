#include "import/ScheduleInputs.h"

#include "exchange/Error.h"
#include "exchange/ExchangeTables.h"
#include "exchange/Messages.h"
#include "exchange/SagaNames.h"
#include "formats/CodePage.h"
#include "formats/Text.h"
#include "import/PlacedLessons.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace lantrevo {
namespace {

// What a catalogue row says of its code: the IDSAGA of the first row in
// table order that has it, and whether the document going to SAGA has that
// identifier; the row's name only when it does not, for the report.
struct KnownCode {
    std::string id;
    bool inDocument = true;
    std::string name;
};
using IdByCode = std::unordered_map<std::string, KnownCode>;

// A catalogue table as the inputs look it up: its code and name columns,
// and the kind of element it holds.
struct Catalogue {
    const Table& table;
    std::string_view codeColumn;
    std::string_view nameColumn;
    ElementKind kind;
};

IdByCode idsByCode(const Catalogue& catalogue, const SagaIdentifiers* document) {
    const Table& table = catalogue.table;
    IdByCode ids;
    ids.reserve(table.rowCount());
    const Table::Rows rows = table.rows();
    if (rows.empty()) return ids;
    const auto code = table.column(catalogue.codeColumn);
    const auto idsaga = table.column(col::IDSAGA);
    // A table the timetabler wrote without the name reads as nameless.
    std::optional<Table::Column> name;
    try {
        if (document) name = table.column(catalogue.nameColumn);
    } catch (const Error&) {
    }
    for (const auto& row : rows) {
        std::string key = row.text(code);
        if (ids.contains(key)) continue;
        KnownCode known{row.text(idsaga), true, {}};
        if (document && !document->contains(catalogue.kind, known.id)) {
            known.inDocument = false;
            if (name) known.name = std::string(trim(row.text(*name)));
        }
        ids.emplace(std::move(key), std::move(known));
    }
    return ids;
}

// The catalogue tables are read only when the first lesson needs them.
class LazyIds {
public:
    LazyIds(Catalogue catalogue, const SagaIdentifiers* document)
        : catalogue_(catalogue), document_(document) {}
    const KnownCode* find(const std::string& code) {
        if (!ids_) ids_ = idsByCode(catalogue_, document_);
        const auto it = ids_->find(code);
        return it == ids_->end() ? nullptr : &it->second;
    }
    const Catalogue& catalogue() const { return catalogue_; }

private:
    Catalogue catalogue_;
    const SagaIdentifiers* document_;
    std::optional<IdByCode> ids_;
};

// The elements that placed lessons name and the document going to SAGA
// lacks, with how many lessons name each, in the order first met.
class MissingFromDocument {
public:
    void add(const KnownCode& element, ElementKind kind, std::string_view column) {
        const auto [it, added] = index_.try_emplace(&element, missing_.size());
        if (added) missing_.push_back({&element, kind, column, 0});
        ++missing_[it->second].lessons;
    }
    void report(ConversionReport& report) const {
        for (const Missing& m : missing_)
            report.notInDocument({m.kind, m.element->id, m.element->name}, m.column, m.lessons);
    }

private:
    struct Missing {
        const KnownCode* element;
        ElementKind kind;
        std::string_view column;
        std::size_t lessons;
    };
    std::unordered_map<const KnownCode*, std::size_t> index_;
    std::vector<Missing> missing_;
};

// The codes of one SOLUC column that no catalogue row has, with the lessons
// that carry them, for the report.
class UnknownCodes {
public:
    UnknownCodes(std::string_view column, std::string_view catalogue)
        : column_(column), catalogue_(catalogue) {}

    void add(const std::string& code, std::size_t row) {
        const auto [it, added] = index_.try_emplace(code, codes_.size());
        if (added) codes_.push_back({code, 0, {}});
        Code& c = codes_[it->second];
        ++c.lessons;
        if (c.rows.size() < kRowsNamed) c.rows.push_back(row);
    }
    void report(ConversionReport& report) const {
        for (const Code& c : codes_) report.unknownCode(column_, catalogue_, c.code, c.lessons, c.rows);
    }

private:
    // A code that a whole timetable carries would otherwise fill a line.
    static constexpr std::size_t kRowsNamed = 10;
    struct Code {
        std::string code;
        std::size_t lessons;
        std::vector<std::size_t> rows;
    };
    std::string_view column_;
    std::string_view catalogue_;
    std::unordered_map<std::string, std::size_t> index_;
    std::vector<Code> codes_;  // in the order first met
};

// Lessons of SOLUC that SAGA gets otherwise than the timetabler placed
// them, counted, with the first few of them, for the report.
class MisplacedLessons {
public:
    void unplaced(std::size_t row) {
        if (unplacedRows_.size() < kLessonsNamed) unplacedRows_.push_back(row);
        ++unplaced_;
    }
    void outsideDay(std::size_t row, const std::string& day, const std::string& interval) {
        if (outside_.size() < kLessonsNamed) outside_.push_back({row, day, interval});
        ++outsideCount_;
    }
    void report(ConversionReport& report) const {
        if (unplaced_ > 0) report.unplacedLessons(unplaced_, unplacedRows_);
        if (outsideCount_ == 0) return;
        std::vector<ReportLesson> examples;
        for (const Outside& o : outside_) examples.push_back({o.row, o.day, o.interval});
        report.lessonsOutsideTheirDay(outsideCount_, examples);
    }

private:
    static constexpr std::size_t kLessonsNamed = 5;
    struct Outside {
        std::size_t row;
        std::string day;
        std::string interval;
    };
    std::size_t unplaced_ = 0;
    std::vector<std::size_t> unplacedRows_;
    std::size_t outsideCount_ = 0;
    std::vector<Outside> outside_;
};

// A one-item list of an input: its "id" is the catalogue's SAGA identifier
// for the code, or the code itself when no row has it; left out when empty.
void writeItem(XmlWriter& out, std::string_view listName, std::string_view itemName, LazyIds& ids,
               std::string_view column, const std::string& code, UnknownCodes& unknown,
               MissingFromDocument& missing, std::size_t row) {
    out.start(listName);
    out.start(itemName);
    const KnownCode* known = ids.find(code);
    const std::string& value = known ? known->id : code;
    if (!value.empty()) out.attribute(saga::kId, fromAnsi(value));
    // An empty code is a lesson without that resource, not an unknown one.
    if (!known && !code.empty()) unknown.add(code, row);
    if (known && !known->inDocument) missing.add(*known, ids.catalogue().kind, column);
    out.end();
    out.end();
}

}  // namespace

double intervalNumber(double hora, double sesiones) { return sesiones == 0.5 ? 2 * hora - 1 : hora; }

std::string formatIntervalNumber(double value, char decimal) {
    char buffer[64];
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        const auto n = static_cast<long long>(value);
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
        return std::string(buffer, end);
    }
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    std::string text(buffer, end);
    for (char& c : text)
        if (c == '.') c = decimal;
    return text;
}

void writeInputs(XmlWriter& out, InputTables t, const DayIntervals& days, const ActivityPairs& pairs,
                 char decimal, ImportReport& report, const DocumentCheck& check) {
    out.start(saga::kInputs);

    const SagaIdentifiers* document = check.document;
    LazyIds subjectIds({t.nomAsg, col::COD, col::NOMBRE, ElementKind::Subject}, document);
    LazyIds groupIds({t.grupos, col::ABREV, col::DESCRIP, ElementKind::Group}, document);
    LazyIds memberIds({t.profesor, col::ABREV, col::NOMBRE, ElementKind::Teacher}, document);
    LazyIds locationIds({t.aulas, col::ABREV, col::NOMBRE, ElementKind::Room}, document);
    MissingFromDocument missing;
    // Placed lessons whose subject ASIGNOMT knows, and those of them whose
    // subject the document has.
    std::size_t knownSubjects = 0;
    std::size_t subjectsInDocument = 0;
    UnknownCodes unknownGroups(col::CODGRUPO, kGroups.name);
    UnknownCodes unknownMembers(col::PROF, kTeachers.name);
    UnknownCodes unknownLocations(col::AULA, kRooms.name);

    MisplacedLessons misplaced;

    const Table& soluc = t.soluc;
    const auto dia = soluc.column(col::DIA);
    const auto hora = soluc.column(col::HORA);
    const auto sesiones = soluc.column(col::SESIONES);
    const auto asig = soluc.column(col::ASIG);
    const auto codgrupo = soluc.column(col::CODGRUPO);
    const auto prof = soluc.column(col::PROF);
    const auto aula = soluc.column(col::AULA);
    std::size_t inputNumber = 1;
    // The activity of the subject of the lesson before.
    const std::string* lastSubjectId = nullptr;
    const std::string* activity = nullptr;
    // What SOLUC must hold is known once every row is read; until then the
    // first unknown subject waits, as the time-table is thrown away anyway.
    PlacedLessonsCheck lessons(days);
    std::optional<std::string> unknownSubject;
    for (const auto& row : soluc.rows()) {
        const std::size_t rowNumber = row.recordNumber();
        const std::int32_t dayNumber = row.integer(dia);
        if (dayNumber == 0) {
            misplaced.unplaced(rowNumber);
            continue;
        }

        out.start(saga::kInput);
        out.attribute(saga::kId, "input" + std::to_string(inputNumber++));
        const std::string day = row.text(dia);
        const int dayIndex = days.day(day);
        lessons.placed(day, dayIndex, rowNumber);
        out.attribute(saga::kDayAttr, fromAnsi(day));
        // Half sessions and fractional numbers are the timetabler's own
        // convention, so an interval that the day lacks is kept, and told.
        const double interval = intervalNumber(row.number(hora), row.number(sesiones));
        const std::string intervalId = "i" + formatIntervalNumber(interval, decimal);
        out.attribute(saga::kIntervalAttr, intervalId);
        if (!days.hasInterval(dayIndex, interval)) misplaced.outsideDay(rowNumber, day, intervalId);

        // A lesson whose subject is in ASIGNOMT always has an activity: that
        // row was listed because this very lesson names its code. A lesson
        // whose code is unknown would reach SAGA without a valid activity.
        const std::string subjectCode = row.text(asig);
        const KnownCode* subject = subjectIds.find(subjectCode);
        const std::string* subjectId = subject ? &subject->id : nullptr;
        if (subjectId != lastSubjectId) {
            lastSubjectId = subjectId;
            activity = subjectId ? pairs.activityOf(*subjectId) : nullptr;
        }
        if (subject) {
            ++knownSubjects;
            if (subject->inDocument)
                ++subjectsInDocument;
            else
                missing.add(*subject, ElementKind::Subject, col::ASIG);
        }
        if (activity)
            out.attribute(saga::kActivityAttr, *activity);
        else if (!unknownSubject)
            unknownSubject = unknownSubjectInSolution(fromAnsi(subjectCode), rowNumber);

        writeItem(out, saga::kGroups, saga::kGroup, groupIds, col::CODGRUPO, row.text(codgrupo),
                  unknownGroups, missing, rowNumber);
        writeItem(out, saga::kMembers, saga::kMember, memberIds, col::PROF, row.text(prof), unknownMembers,
                  missing, rowNumber);
        writeItem(out, saga::kLocations, saga::kLocation, locationIds, col::AULA, row.text(aula),
                  unknownLocations, missing, rowNumber);
        out.end();
        ++report.inputs;
    }
    out.end();
    lessons.require();
    if (unknownSubject) throw Error(*unknownSubject);
    // Not one subject in common: the tables are another school's, or the
    // person chose another document. Nothing is written then. A document
    // without subjects tells nothing of whose it is: its lessons are
    // reported as the document lacking their subjects.
    if (document && !document->none(ElementKind::Subject) && knownSubjects > 0 && subjectsInDocument == 0)
        throw Error(tablesOfAnotherDocument(check.exchangeDirectory));
    misplaced.report(report.conversion);
    missing.report(report.conversion);
    unknownGroups.report(report.conversion);
    unknownMembers.report(report.conversion);
    unknownLocations.report(report.conversion);
}

}  // namespace lantrevo

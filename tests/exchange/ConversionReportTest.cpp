// The conversion report kept as typed facts over a pool of texts: it copies
// what the runs pass, names numbered elements through the run's document,
// makes one entry of consecutive facts about one element, table and kind,
// sorts its entries into sections by what the person should do, and writes
// its text in one string of the exact size.
#include "exchange/ConversionReport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lantrevo {
namespace {

// The run's document, whose texts change after the facts are noted: a fact
// that names its element by number reads it when the report is read.
class Elements : public ReportElements {
public:
    std::vector<std::string> ids{"T1", "T2"};
    std::vector<std::string> names{"Ana", "Berta"};
    ReportElementRef element(ElementKind kind, std::uint32_t number) const override {
        return {kind, ids[number], names[number], number};
    }
};

// Each note below is checked in one text at the end, so the order of calls matters: one fact
// before the document is attached, one after, then the passed strings and the document's name are
// changed before the text is read.
TEST(ConversionReport, CopiesWhatTheRunPassesAndReadsNumberedElementsFromItsDocument) {
    ConversionReport report;
    std::string id = "S1", name = "Lengua", table = "ASIGNOMT", column = "NOMBRE",
                value = "Lengua Castellana";
    // A limit of 6 against the 17 characters of the value gives the line's "tiene 17 caracteres y
    // … solo guarda 6" and the kept prefix «Lengua».
    report.cutText({ElementKind::Subject, id, name}, table, column, value, 6);
    // Without the document, an element's number is not enough: its texts are kept.
    report.changedCode({ElementKind::Teacher, "T9", "Carla", 0}, "PROFT", "ABREV", "C", "C1");
    // Shared, so the test can change the document's names after attaching it and the report sees
    // the change.
    auto elements = std::make_shared<Elements>();
    // From here on, a fact whose element carries a number is named through this document, not
    // through the texts it was passed.
    report.nameElementsFrom(elements);
    report.changedCode({ElementKind::Teacher, "ignored", "ignored", 1}, "PROFT", "ABREV", "B", "B1");
    // Same length, every byte '#': a report that kept views into these strings would print ####
    // where the expected text has the originals.
    for (std::string* text : {&id, &name, &table, &column, &value}) text->assign(text->size(), '#');
    // Changed after the fact was noted, yet the expected line shows the new name, so the report
    // reads numbered elements when its text is built.
    elements->names[1] = "Berta Soler";

    // All three facts are shown-differently kinds, so the summary counts 3 in one section and the
    // text holds just that section, lines in the order noted.
    EXPECT_EQ(
        report.text(),
        "Informe de la conversión (3 avisos): 3 se verán de otra manera en Merivane\n"
        "\n"
        "Merivane lo mostrará de otra manera (3):\n"
        "No hace falta hacer nada: Merivane mostrará estos datos así; si los prefiere de otra manera, "
        "cámbielos en SAGA y vuelva a exportar.\n"
        "  Asignatura \"Lengua\" (id S1): su nombre tiene 17 caracteres y Merivane solo guarda 6: "
        "«Lengua» (ASIGNOMT, NOMBRE)\n"
        "  Profesor \"Carla\" (id T9): Merivane le da el código «C1», porque «C» ya lo tiene otro "
        "profesor (PROFT, ABREV)\n"
        "  Profesor \"Berta Soler\" (id T2): Merivane le da el código «B1», porque «B» ya lo tiene otro "
        "profesor (PROFT, ABREV)\n");
}

// Which facts in a row share an entry: one element (by its texts, however
// the run named it), one table and one kind.
TEST(ConversionReport, ConsecutiveFactsAboutOneElementTableAndKindMakeOneEntry) {
    // Holds ids T1, T2, so number 0 below resolves to the same texts as ana.
    const auto elements = std::make_shared<Elements>();
    const ReportElementRef ana{ElementKind::Teacher, "T1", "Ana"};
    // Empty texts and number 0: once the document is attached, this names the same element as ana,
    // and the second case expects one merged entry.
    const ReportElementRef anaByNumber{ElementKind::Teacher, "", "", 0};
    // The same id but another name counts as another element: facts about it start a new entry.
    const ReportElementRef otherAna{ElementKind::Teacher, "T1", "Ana María"};
    // Same texts as ana but kind Room: the kind is part of the element, so no merge.
    const ReportElementRef roomT1{ElementKind::Room, "T1", "Ana"};
    using Note = void (*)(ConversionReport&, const ReportElementRef&);
    const Note cut = [](ConversionReport& r, const ReportElementRef& e) {
        r.cutText(e, "PROFT", "NOMBRE", "Ana", 2);
    };
    const Note cutId = [](ConversionReport& r, const ReportElementRef& e) {
        r.cutText(e, "PROFT", "IDSAGA", "T1", 1);
    };
    const Note cutElsewhere = [](ConversionReport& r, const ReportElementRef& e) {
        r.cutText(e, "AULAT", "NOMBRE", "Ana", 2);
    };
    const Note code = [](ConversionReport& r, const ReportElementRef& e) {
        r.changedCode(e, "PROFT", "ABREV", "A", "A1");
    };
    const Note inNoRow = [](ConversionReport& r, const ReportElementRef& e) {
        // The true and false forms are two kinds of fact with one column; the last case expects
        // the true one alone and the two false ones merged.
        r.teacherLeftOut(e, {{"", "1A"}}, true);
    };
    const Note leftOut = [](ConversionReport& r, const ReportElementRef& e) {
        r.teacherLeftOut(e, {{"", "1A"}}, false);
    };
    // Each case lists its facts in order and the column of every resulting entry, merged columns
    // joined by ", ".
    const struct {
        const char* what;
        std::vector<std::pair<Note, ReportElementRef>> facts;
        std::vector<std::string> columns;  // of the entries, in order
    } cases[] = {
        {"two columns of one element", {{cut, ana}, {cutId, ana}}, {"NOMBRE, IDSAGA"}},
        {"named by number and by its texts", {{cut, anaByNumber}, {cutId, ana}}, {"NOMBRE, IDSAGA"}},
        {"the same identifier, another name", {{cut, ana}, {cutId, otherAna}}, {"NOMBRE", "IDSAGA"}},
        {"the same texts, another kind of element", {{cut, ana}, {cut, roomT1}}, {"NOMBRE", "NOMBRE"}},
        {"another table", {{cut, ana}, {cutElsewhere, ana}}, {"NOMBRE", "NOMBRE"}},
        {"another kind of fact between",
         {{cut, ana}, {code, ana}, {cutId, ana}},
         {"NOMBRE", "ABREV", "IDSAGA"}},
        {"two kinds of one wording",
         {{inNoRow, ana}, {leftOut, ana}, {leftOut, ana}},
         {"CPROF", "CPROF, CPROF"}},
    };
    // A fresh report per case, so no entry carries over from the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConversionReport report;
        // Needed for the by-number case; the other cases name their elements by texts and are
        // unaffected.
        report.nameElementsFrom(elements);
        for (const auto& [note, element] : c.facts) note(report, element);
        std::vector<std::string> columns;
        // column is the entry's joined column list, e.g. "NOMBRE, IDSAGA" after a cut name and a
        // cut id of one teacher.
        for (const ReportEntry& entry : report.entries()) columns.push_back(entry.column);
        EXPECT_EQ(columns, c.columns);
    }
}

// The singular of every wording that has one, rows and lessons beyond those
// listed, an element without identifier or name, a code without a catalogue
// row and a text longer than any column.
TEST(ConversionReport, EveryWordingInTheSingularAndAtItsEdges) {
    ConversionReport report;
    // 300 single bytes: the expected line at 162 shows each as the two-byte UTF-8 character built
    // at 132.
    const std::string longName(300, '\xe9');
    // An empty list of tables: the for-information line at 166 then has no closing parentheses at
    // all.
    report.finishedReplacement({});
    // A count of 1 gives the singular "1 clase … la ha colocado".
    report.unplacedLessons(1, {4});
    // Each listed lesson is its number, day and hour, printed as "n.º 3 (día 1, i9)".
    report.lessonsOutsideTheirDay(1, {{3, "1", "i9"}});
    // An empty name drops the quoted name, leaving "Profesor (id T1)"; true gives "ninguna clase"
    // and lists both assignments, the one without subject as its group alone.
    report.teacherLeftOut({ElementKind::Teacher, "T1", ""}, {{"Mat", "1A"}, {"", "2B"}}, true);
    // false with one assignment gives the singular "1 asignación suya".
    report.teacherLeftOut({ElementKind::Teacher, "T2", "Eva"}, {{"Mat", "1A"}}, false);
    report.missingElement({ElementKind::Subject, "NOPE", ""}, "ASIGNOMT", "CASIG", {{"", "1A"}});
    // Count 1 with one lesson listed: singular and no ellipsis.
    report.unknownCode("CAULA", "AULAT", "B12", 1, {9});
    // An empty code reads "sin código"; a count of 4 with 2 lessons listed ends the list with "…".
    report.unknownCode("CPROF", "PROFT", "", 4, {9, 10});
    // true gives "ninguna clase"; the limit 40 and the empty sessions text do not appear in the
    // line.
    report.impossibleHours({ElementKind::Subject, "S1", "Religi\xf3n"}, "0", true, 40, "");
    // No id reads "(sin id)"; the value is quoted as given, trailing blank included.
    report.unreadEntity({ElementKind::Group, "", "1 ESO A"}, "GRUPOST", "DESCRIP", "nombre", "1 ESO ");
    // An empty value reads "no llega nada".
    report.unreadEntity({ElementKind::Room, "", ""}, "AULAT", "NOMBRE", "aula", "");
    report.cutText({ElementKind::Subject, "S2", longName}, "ASIGNOMT", "NOMBRE", longName, 1);
    std::string longUtf8;
    for (int i = 0; i < 300; ++i) longUtf8 += "é";
    // Three sections because the facts span needs-attention, shown-differently and for-information
    // kinds.
    const std::vector<ReportSectionText> sections = report.sections();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(
        sections[0].lines,
        (std::vector<std::string>{
            "1 clase sin día (lección n.º 4): Merivane no la ha colocado en el horario, y no pasa a SAGA "
            "(SOLUC, DIA)",
            "1 clase en una hora que su día no tiene en Merivane pasa así a SAGA: lección n.º 3 (día 1, i9) "
            "(SOLUC, HORA)",
            "Profesor (id T1): Merivane no le pondrá ninguna clase, porque de cada asignación solo pasa el "
            "último profesor que tiene en SAGA, y no es el último en ninguna de sus 2 asignaciones: Mat "
            "(1A), 2B (ASIGT, CPROF)",
            "Profesor \"Eva\" (id T2): Merivane no le pondrá las clases de 1 asignación suya, porque de cada "
            "asignación solo pasa el último profesor que tiene en SAGA: Mat (1A) (ASIGT, CPROF)",
            "Asignatura (id NOPE): no está en las tablas de Merivane (falta en SAGA, o su identificador pasa "
            "de 60 caracteres), y su asignación quedará sin asignatura: 1A (ASIGT, CASIG)",
            "Aula con el código «B12»: ninguna aula que viniera de SAGA tiene este código (quizá se creó en "
            "Merivane), así que 1 clase (lección n.º 9) llega a SAGA con el código en lugar del "
            "identificador (SOLUC, CAULA)",
            "Profesor sin código: ningún profesor que viniera de SAGA tiene este código (quizá se creó en "
            "Merivane), así que 4 clases (lecciones n.º 9, 10, …) llegan a SAGA con el código en lugar del "
            "identificador (SOLUC, CPROF)",
            "Asignatura \"Religión\" (id S1): tiene «0» horas a la semana, y Merivane no le pondrá ninguna "
            "clase (ASIGNOMT, HORAS)",
            "Grupo \"1 ESO A\" (sin id): su descripción hace referencia a la entidad externa '&nombre;', "
            "cuyo texto está fuera del documento y no se lee: a Merivane llega «1 ESO » (GRUPOST, DESCRIP)",
            "Aula (sin id): su nombre hace referencia a la entidad externa '&aula;', cuyo texto está fuera "
            "del documento y no se lee: a Merivane no llega nada (AULAT, NOMBRE)",
        }));
    EXPECT_EQ(sections[1].lines,
              std::vector<std::string>{"Asignatura \"" + longUtf8 +
                                       "\" (id S2): su nombre tiene 300 caracteres "
                                       "y Merivane solo guarda 1: «é» (ASIGNOMT, NOMBRE)"});
    EXPECT_EQ(sections[2].lines,
              std::vector<std::string>{
                  "Una exportación anterior se interrumpió mientras sustituía las tablas de Merivane; antes "
                  "de leerlas o escribirlas, esta conversión ha completado la sustitución, de modo que todas "
                  "son las de esa exportación"});

    // Counts larger than the lessons listed: each list ends with "…" and the wording is plural.
    ConversionReport beyond;
    beyond.unplacedLessons(7, {4, 5});
    beyond.lessonsOutsideTheirDay(3, {{3, "1", "i9"}, {8, "2", "i2,5"}});
    // false and 500 above the limit of 40 gives "más de 40"; the sessions text is quoted as
    // passed.
    beyond.impossibleHours({ElementKind::Subject, "S1", "FCT"}, "500", false, 40, "4871111111111111");
    // Two tables: the line's closing parentheses lists them joined by ", ".
    beyond.finishedReplacement({"ASIGT.DBF", "PROFT.DBF"});
    // Four entries, one per fact; detail is the wording without the closing table parentheses that
    // section lines add.
    const std::vector<ReportEntry> entries = beyond.entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].detail,
              "7 clases sin día (lecciones n.º 4, 5, …): Merivane no las ha colocado en el horario, y no "
              "pasan a SAGA");
    EXPECT_EQ(entries[1].detail,
              "3 clases en horas que su día no tiene en Merivane pasan así a SAGA: lecciones n.º 3 (día 1, "
              "i9), 8 (día 2, i2,5), …");
    EXPECT_EQ(entries[2].detail,
              "tiene «500» horas a la semana, más de 40, y Merivane las recibe tal cual (sesiones "
              "«4871111111111111»)");
    const std::vector<ReportSectionText> beyondSections = beyond.sections();
    ASSERT_EQ(beyondSections.size(), 2u);
    // rfind takes the last " (", so only the closing table list is compared.
    EXPECT_EQ(beyondSections[1].lines.at(0).substr(beyondSections[1].lines.at(0).rfind(" (")),
              " (ASIGT.DBF, PROFT.DBF)");
}

// The text is measured before it is written: a miscount would leave a
// larger string than the text, or one grown by doubling, with the megabytes
// of a district's report as slack. Every kind, and characters that are one,
// two and three bytes in UTF-8 or that the code page leaves undefined.
TEST(ConversionReport, TheTextIsWrittenIntoAStringOfItsExactSize) {
    ConversionReport report;
    // Bytes whose UTF-8 forms take one, two and three bytes, plus ones the code page leaves
    // undefined; each kind gets them in its texts.
    const std::string bytes = "a\xe9\x80\x81\x9d\xff";
    const ReportElementRef element{ElementKind::Teacher, bytes, bytes};
    // One call of every kind follows, so the measured size covers every wording.
    report.finishedReplacement({"ASIGT.DBF", bytes});
    report.unplacedLessons(3, {1, 2});
    report.lessonsOutsideTheirDay(2, {{1, bytes, bytes}});
    report.teacherLeftOut(element, {{bytes, bytes}}, true);
    report.teacherLeftOut(element, {{"", bytes}}, false);
    report.missingElement(element, "PROFT", "CPROF", {{bytes, bytes}});
    report.unknownCode("CPROF", "PROFT", bytes, 1, {1});
    report.repeatedIdentifier(element, "PROFT", bytes);
    report.hoursNotANumber(element, bytes);
    report.impossibleHours(element, bytes, false, 40, bytes);
    report.groupNameNotSplit(element, bytes, bytes, bytes);
    report.unreadEntity(element, "PROFT", "NOMBRE", "entité", bytes);
    report.lostCharacters(element, "PROFT", "NOMBRE", "Łukasz €", bytes);
    report.cutText(element, "PROFT", "NOMBRE", bytes, 3);
    report.changedCode(element, "PROFT", "ABREV", bytes, bytes);
    report.keptCode(element, "PROFT", "ABREV", bytes, bytes);
    report.keptCodes("PROFT", "ABREV", 7);
    report.previousCodesUnread({"PROFT", bytes});
    report.timetableEmptied(40);
    report.notInDocument(element, "PROF", 3);
    // Fails for any kind left uncalled, so a new kind added without a call here is caught.
    for (std::size_t k = 0; k < kReportKinds; ++k)
        EXPECT_GT(report.count(static_cast<ReportKind>(k)), 0u) << k;
    const std::string text = report.text();
    // The converted form of the six bytes must appear between «», as the expected literal spells
    // it.
    EXPECT_NE(text.find("«aé€\xc2\x81\xc2\x9dÿ»"), std::string::npos) << text;
    // Equal capacity and size show the text was written into a string reserved at exactly its
    // measured length.
    EXPECT_EQ(text.capacity(), text.size());
}

// One fact of each section, given least serious first and each section's
// facts mixed: the sections come out most serious first, each with its
// title and advice, and the text is the summary and then the same sections.
TEST(ConversionReport, SectionsComeMostSeriousFirstEachWithItsAdvice) {
    // Facts are noted least serious first and mixed across sections, so the order out comes from
    // the report, not the calls.
    ConversionReport report;
    report.finishedReplacement({"GRUPOST.DBF"});
    report.changedCode({ElementKind::Teacher, "17", "Ana Ruiz"}, "PROFT", "ABREV", "AR", "AR1");
    // true: the teacher is last in none of the assignments, a needs-attention fact.
    report.teacherLeftOut({ElementKind::Teacher, "18", "Luis Soler"}, {{"F\xedsica", "2 ESO B"}}, true);
    report.groupNameNotSplit({ElementKind::Group, "G2",
                              "2 ESO A (biling\xfc"
                              "e)"},
                             "2", "ESO A", ")");
    report.repeatedIdentifier({ElementKind::Room, "L1", "Aula Azul"}, "AULAT", "Aula Roja");
    report.cutText({ElementKind::Subject, "S1", "Matem\xe1ticas"}, "ASIGNOMT", "NOMBRE", "Matem\xe1ticas", 4);
    // The same kind as the line above, but an identifier: it comes back to SAGA cut.
    report.cutText({ElementKind::Subject, "S-LARGO", "F\xedsica"}, "ASIGNOMT", "IDSAGA", "S-LARGO", 3);

    // Sections come most serious first whatever the order of the calls above.
    const std::vector<ReportSectionText> sections = report.sections();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].section, ReportSection::NeedsAttention);
    EXPECT_EQ(sections[0].title, "Requiere su atención");
    EXPECT_EQ(sections[0].advice,
              "Sin corregirlo, el horario saldrá incompleto o con errores: corríjalo en SAGA y vuelva a "
              "exportar, o complételo a mano en Merivane.");
    // Within a section the lines do not follow call order: in section 1 the changed code, noted
    // first, comes last.
    EXPECT_EQ(
        sections[0].lines,
        (std::vector<std::string>{
            "Profesor \"Luis Soler\" (id 18): Merivane no le pondrá ninguna clase, porque de cada "
            "asignación solo pasa el último profesor que tiene en SAGA, y no es el último en su "
            "asignación: Física (2 ESO B) (ASIGT, CPROF)",
            "Aula \"Aula Azul\" (id L1): tiene el mismo identificador que otra aula, \"Aula Roja\", y en "
            "Merivane todo lo que lleve ese identificador irá a \"Aula Roja\" (AULAT, IDSAGA)",
            "Asignatura \"Física\" (id S-LARGO): su identificador tiene 7 caracteres y Merivane solo "
            "guarda 3: «S-L», y así volverá a SAGA al importar el horario, que no lo reconocerá "
            "(ASIGNOMT, IDSAGA)",
        }));
    // The name cut (NOMBRE) lands here while the id cut lands in section 0: one kind, two sections
    // by column.
    EXPECT_EQ(sections[1].section, ReportSection::ShownDifferently);
    EXPECT_EQ(sections[1].title, "Merivane lo mostrará de otra manera");
    EXPECT_EQ(
        sections[1].lines,
        (std::vector<std::string>{
            "Grupo \"2 ESO A (bilingüe)\" (id G2): su nombre no tiene la forma «curso nivel grupo» "
            "(como «1 ESO A»), y Merivane mostrará el curso «2», el nivel «ESO A» y el grupo «)» "
            "(GRUPOST, CURSO, NIVEL, GRUPO)",
            "Asignatura \"Matemáticas\" (id S1): su nombre tiene 11 caracteres y Merivane solo guarda "
            "4: «Mate» (ASIGNOMT, NOMBRE)",
            "Profesor \"Ana Ruiz\" (id 17): Merivane le da el código «AR1», porque «AR» ya lo tiene otro "
            "profesor (PROFT, ABREV)",
        }));
    EXPECT_EQ(sections[2].section, ReportSection::ForInformation);
    EXPECT_EQ(sections[2].title, "Para su información");
    EXPECT_EQ(sections[2].advice, "No hace falta hacer nada: es solo para que lo sepa.");
    ASSERT_EQ(sections[2].lines.size(), 1u);

    EXPECT_EQ(sections[0].lines.size(), 3u);
    EXPECT_EQ(sections[1].lines.size(), 3u);
    EXPECT_EQ(sections[2].lines.size(), 1u);
    // The kinds are still counted as they were.
    EXPECT_EQ(report.count(ReportKind::CutText), 2u);

    // The summary counts every section, joined with "," and a final "y".
    std::string expected =
        "Informe de la conversión (7 avisos): 3 requieren su atención, 3 se verán de otra "
        "manera en Merivane y 1 es para su información\n";
    // Rebuilds the text from the sections: blank line, title with line count, advice, then each
    // line indented two spaces.
    for (const ReportSectionText& section : sections) {
        expected += "\n" + section.title + " (" + std::to_string(section.lines.size()) + "):\n";
        expected += section.advice + "\n";
        for (const std::string& line : section.lines) expected += "  " + line + "\n";
    }
    EXPECT_EQ(report.text(), expected);
    // The summary is the text's first line without its newline.
    EXPECT_EQ(report.summary(), expected.substr(0, expected.find('\n')));

    ConversionReport one;
    one.unplacedLessons(2, {1, 2});
    // One fact gives the singular "1 aviso" and "1 requiere".
    EXPECT_EQ(one.summary(), "Informe de la conversión (1 aviso): 1 requiere su atención");
    // An empty report has no sections and an empty summary.
    EXPECT_TRUE(ConversionReport().sections().empty());
    EXPECT_EQ(ConversionReport().summary(), "");
}

// What needs attention is put right where it came from: in SAGA for the
// export's facts, in Merivane for the import's, and either when a report
// has both.
TEST(ConversionReport, TheAdviceOnWhatNeedsAttentionNamesWhereToPutItRight) {
    // A fact from the export side: the advice then says to correct it at the source and export
    // again.
    const auto fromSaga = [](ConversionReport& r) {
        r.hoursNotANumber({ElementKind::Subject, "S1",
                           "Tutor\xed"
                           "a"},
                          "dos");
    };
    // A fact from the import side, an unknown group code in the solution.
    const auto fromTimetable = [](ConversionReport& r) { r.unknownCode("CGRUP", "GRUPOST", "9ZZ", 1, {2}); };
    const struct {
        const char* what;
        bool saga, timetable;
        const char* advice;
    } cases[] = {
        {"the export's", true, false,
         "Sin corregirlo, el horario saldrá incompleto o con errores: corríjalo en SAGA y vuelva a exportar, "
         "o complételo a mano en Merivane."},
        {"the import's", false, true,
         "Sin corregirlo, SAGA recibirá un horario incompleto o con errores: corríjalo en Merivane, guarde "
         "el horario y vuelva a importar."},
        {"both", true, true,
         "Sin corregirlo, el horario saldrá incompleto o con errores: corríjalo en SAGA o en Merivane y "
         "vuelva a convertir los datos."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConversionReport report;
        // A fact of another section changes nothing.
        report.finishedReplacement({});
        if (c.timetable) fromTimetable(report);
        if (c.saga) fromSaga(report);
        const std::vector<ReportSectionText> sections = report.sections();
        ASSERT_EQ(sections.size(), 2u);
        EXPECT_EQ(sections[0].advice, c.advice);
        // The advice must also stand on its own line in the text.
        EXPECT_NE(report.text().find(std::string("\n") + c.advice + "\n"), std::string::npos);
    }
}

// Every line of every kind speaks the person's words: the element by the
// name and id SAGA gives it, no "IDSAGA", no "fila" and no bracketed table
// before the parentheses that close the line, for the curious.
TEST(ConversionReport, LinesNameTheElementFirstAndTheTableAndColumnsOnlyAtTheEnd) {
    ConversionReport report;
    const ReportElementRef ana{ElementKind::Teacher, "P-17", "Ana Ruiz"};
    report.finishedReplacement({"ASIGT.DBF"});
    report.unplacedLessons(3, {1, 2});
    report.lessonsOutsideTheirDay(2, {{1, "1", "i9"}});
    report.teacherLeftOut(ana, {{"Mat", "1A"}}, true);
    report.teacherLeftOut({ElementKind::Teacher, "P-18", "Eva"}, {{"", "1A"}}, false);
    report.missingElement({ElementKind::Group, "G9", "9 ESO Z"}, "GRUPOST", "CGRUP", {{"Mat", "9 ESO Z"}});
    report.unknownCode("CGRUP", "GRUPOST", "9ZZ", 1, {1});
    report.repeatedIdentifier({ElementKind::Subject, "S1", "F\xedsica"}, "ASIGNOMT", "Qu\xedmica");
    report.hoursNotANumber({ElementKind::Subject, "S2",
                            "Tutor\xed"
                            "a"},
                           "dos");
    report.impossibleHours({ElementKind::Subject, "S3", "FCT"}, "50", false, 40, "5");
    report.groupNameNotSplit({ElementKind::Group, "G1", "4 ESO"}, "4", "", "O");
    report.unreadEntity({ElementKind::Room, "L1", "Aula"}, "AULAT", "NOMBRE", "x", "Aula");
    report.lostCharacters({ElementKind::Room, "L2",
                           "?\xf3"
                           "d?"},
                          "AULAT", "NOMBRE", "Łódź",
                          "?\xf3"
                          "d?");
    report.cutText({ElementKind::Room, "L3", "Laboratorio"}, "AULAT", "NOMBRE", "Laboratorio", 4);
    report.changedCode({ElementKind::Room, "L4", "Aula Roja"}, "AULAT", "ABREV", "AR", "AR1");
    report.keptCode({ElementKind::Teacher, "P-1", "Josep Prats"}, "PROFT", "ABREV", "JP", "JP1");
    report.keptCodes("PROFT", "ABREV", 36);
    report.previousCodesUnread({"PROFT", "AULAT"});
    report.timetableEmptied(40);
    report.notInDocument({ElementKind::Group, "G-7", "ESO 1 A"}, "CODGRUPO", 13);
    // Every kind counted, so the checks below cover every wording.
    for (std::size_t k = 0; k < kReportKinds; ++k)
        ASSERT_GT(report.count(static_cast<ReportKind>(k)), 0u) << k;

    std::size_t lines = 0;
    for (const ReportSectionText& section : report.sections()) {
        for (const std::string& line : section.lines) {
            SCOPED_TRACE(line);
            ++lines;
            // Every line ends with the closing table parentheses.
            ASSERT_EQ(line.back(), ')');
            // The wording before the last " ("; the test requires it to be free of table terms.
            const std::string words = line.substr(0, line.rfind(" ("));
            std::string curious = line.substr(line.rfind(" (") + 2);
            curious.pop_back();
            EXPECT_EQ(words.find("IDSAGA"), std::string::npos);
            EXPECT_EQ(words.find("fila"), std::string::npos);
            EXPECT_EQ(words.find('['), std::string::npos);
            // The table first, in capitals, then the columns.
            EXPECT_TRUE(curious.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ.") == curious.find(','))
                << curious;
        }
    }
    // One section line per entry, so no entry is dropped or split.
    EXPECT_EQ(lines, report.entries().size());
    const std::string text = report.text();
    // Elements named by kind, quoted name and id, or by their code when unknown.
    for (const char* named :
         {"  Profesor \"Ana Ruiz\" (id P-17): ", "  Grupo \"9 ESO Z\" (id G9): ",
          "  Asignatura \"Física\" (id S1): ", "  Aula \"?ód?\" (id L2): ", "  Grupo con el código «9ZZ»: "})
        EXPECT_NE(text.find(named), std::string::npos) << named;
}

}  // namespace
}  // namespace lantrevo

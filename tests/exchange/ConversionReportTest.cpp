// The conversion report kept as typed facts over a pool of texts: it copies
// what the runs pass, names numbered elements through the run's document,
// makes one entry of consecutive facts about one element, table and kind,
// and writes its text in one string of the exact size.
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

TEST(ConversionReport, CopiesWhatTheRunPassesAndReadsNumberedElementsFromItsDocument) {
    ConversionReport report;
    std::string id = "S1", name = "Lengua", table = "ASIGNOMT", column = "NOMBRE",
                value = "Lengua Castellana";
    report.cutText({ElementKind::Subject, id, name}, table, column, value, 6);
    // Without the document, an element's number is not enough: its texts are kept.
    report.changedCode({ElementKind::Teacher, "T9", "Carla", 0}, "PROFT", "ABREV", "C", "C1");
    auto elements = std::make_shared<Elements>();
    report.nameElementsFrom(elements);
    report.changedCode({ElementKind::Teacher, "ignored", "ignored", 1}, "PROFT", "ABREV", "B", "B1");
    for (std::string* text : {&id, &name, &table, &column, &value}) text->assign(text->size(), '#');
    elements->names[1] = "Berta Soler";

    EXPECT_EQ(report.text(),
              "Informe de la conversión: 3 avisos\n"
              "     1  Textos recortados al ancho de su columna\n"
              "     2  Códigos cambiados para que no se repitan en su tabla\n"
              "\n"
              "Textos recortados al ancho de su columna:\n"
              "  [ASIGNOMT NOMBRE] asignatura 'S1' «Lengua»: 17 caracteres en una columna de 6; se guarda "
              "«Lengua»\n"
              "\n"
              "Códigos cambiados para que no se repitan en su tabla:\n"
              "  [PROFT ABREV] profesor 'T9' «Carla»: «C» ya lo tenía otra fila; se le da «C1»\n"
              "  [PROFT ABREV] profesor 'T2' «Berta Soler»: «B» ya lo tenía otra fila; se le da «B1»\n");
}

// Which facts in a row share an entry: one element (by its texts, however
// the run named it), one table and one kind.
TEST(ConversionReport, ConsecutiveFactsAboutOneElementTableAndKindMakeOneEntry) {
    const auto elements = std::make_shared<Elements>();
    const ReportElementRef ana{ElementKind::Teacher, "T1", "Ana"};
    const ReportElementRef anaByNumber{ElementKind::Teacher, "", "", 0};
    const ReportElementRef otherAna{ElementKind::Teacher, "T1", "Ana María"};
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
        r.teacherLeftOut(e, {{"", "1A"}}, true);
    };
    const Note leftOut = [](ConversionReport& r, const ReportElementRef& e) {
        r.teacherLeftOut(e, {{"", "1A"}}, false);
    };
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConversionReport report;
        report.nameElementsFrom(elements);
        for (const auto& [note, element] : c.facts) note(report, element);
        std::vector<std::string> columns;
        for (const ReportEntry& entry : report.entries()) columns.push_back(entry.column);
        EXPECT_EQ(columns, c.columns);
    }
}

// The singular of every wording that has one, rows and lessons beyond those
// listed, an element without identifier and a text longer than any column.
TEST(ConversionReport, EveryWordingInTheSingularAndAtItsEdges) {
    ConversionReport report;
    const std::string longName(300, '\xe9');
    report.finishedReplacement({});
    report.unplacedLessons(1, {4});
    report.lessonsOutsideTheirDay(1, {{3, "1", "i9"}});
    report.teacherLeftOut({ElementKind::Teacher, "T1", ""}, {{"Mat", "1A"}, {"", "2B"}}, true);
    report.missingElement({ElementKind::Subject, "NOPE", ""}, "ASIGNOMT", "CASIG", {{"", "1A"}});
    report.unknownCode("CAULA", "AULAT", "B12", 1, {9});
    report.unknownCode("CAULA", "AULAT", "", 4, {9, 10});
    report.impossibleHours({ElementKind::Subject, "S1", "Religi\xf3n"}, "0", true, 40, "");
    report.unreadEntity({ElementKind::Group, "", "1 ESO A"}, "GRUPOST", "DESCRIP", "nombre", "1 ESO ");
    report.cutText({ElementKind::Subject, "S2", longName}, "ASIGNOMT", "NOMBRE", longName, 1);
    std::string longUtf8;
    for (int i = 0; i < 300; ++i) longUtf8 += "é";
    const std::string text = report.text();
    EXPECT_EQ(
        text.substr(text.find("\n\n") + 2),
        "Sustitución de tablas interrumpida, completada por esta conversión:\n"
        "  una exportación anterior se interrumpió mientras sustituía las tablas de intercambio; antes de "
        "leerlas o escribirlas, esta conversión ha completado la sustitución, de modo que todas son las de "
        "esa exportación\n"
        "\n"
        "Clases sin colocar en el horario (no pasan a SAGA):\n"
        "  [SOLUC DIA] 1 clase (fila 4 de SOLUC) no tiene día: Merivane no la ha colocado y no pasa a "
        "SAGA\n"
        "\n"
        "Clases en horas que su día no tiene en DIASHORAST:\n"
        "  [SOLUC HORA] 1 clase lleva a SAGA una hora que su día no tiene: fila 3 (día 1, i9) de SOLUC\n"
        "\n"
        "Profesores asignados que no llegan a ninguna fila de ASIGT (cada fila lleva un solo profesor, el "
        "último):\n"
        "  [ASIGT CPROF] profesor 'T1': no es el último profesor de ninguna de sus 2 asignaciones, y "
        "Merivane no le pondrá clases: Mat (1A), 2B\n"
        "\n"
        "Referencias a elementos que no tienen fila en las tablas:\n"
        "  [ASIGT CASIG] asignatura 'NOPE': ninguna fila de ASIGNOMT tiene este IDSAGA, y ASIGT no lo "
        "lleva en CASIG en su asignación: 1A\n"
        "  [SOLUC CAULA] código 'B12': ninguna fila de AULAT tiene este código: 1 clase (fila 9 de SOLUC) "
        "lleva a SAGA el código en lugar del identificador\n"
        "  [SOLUC CAULA] código sin identificador: ninguna fila de AULAT tiene este código: 4 clases (filas "
        "9, 10, … de SOLUC) llevan a SAGA el código en lugar del identificador\n"
        "\n"
        "Horas imposibles:\n"
        "  [ASIGNOMT HORAS] asignatura 'S1' «Religión»: «0» horas: ASIGT no le da ninguna sesión\n"
        "\n"
        "Valores que hacen referencia a una entidad externa, cuyo texto no se lee:\n"
        "  [GRUPOST DESCRIP] grupo sin identificador «1 ESO A»: hace referencia a la entidad externa "
        "'&nombre;', cuyo texto está fuera del documento y no se lee: el valor queda «1 ESO »\n"
        "\n"
        "Textos recortados al ancho de su columna:\n"
        "  [ASIGNOMT NOMBRE] asignatura 'S2' «" +
            longUtf8 + "»: 300 caracteres en una columna de 1; se guarda «é»\n");

    ConversionReport beyond;
    beyond.unplacedLessons(7, {4, 5});
    beyond.lessonsOutsideTheirDay(3, {{3, "1", "i9"}});
    const std::vector<ReportEntry> entries = beyond.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(
        entries[0].detail,
        "7 clases (filas 4, 5, … de SOLUC) no tienen día: Merivane no las ha colocado y no pasan a SAGA");
    EXPECT_EQ(entries[1].detail,
              "3 clases llevan a SAGA horas que su día no tiene: filas 3 (día 1, i9), … de SOLUC");
}

// The text is measured before it is written: a miscount would leave a
// larger string than the text, or one grown by doubling, with the megabytes
// of a district's report as slack. Every kind, and characters that are one,
// two and three bytes in UTF-8 or that the code page leaves undefined.
TEST(ConversionReport, TheTextIsWrittenIntoAStringOfItsExactSize) {
    ConversionReport report;
    const std::string bytes = "a\xe9\x80\x81\x9d\xff";
    const ReportElementRef element{ElementKind::Teacher, bytes, bytes};
    report.finishedReplacement({"ASIGT.DBF", bytes});
    report.unplacedLessons(3, {1, 2});
    report.lessonsOutsideTheirDay(2, {{1, bytes, bytes}});
    report.teacherLeftOut(element, {{bytes, bytes}}, true);
    report.teacherLeftOut(element, {{"", bytes}}, false);
    report.missingElement(element, "PROFT", "CPROF", {{bytes, bytes}});
    report.unknownCode("CPROF", "PROFT", bytes, 1, {1});
    report.repeatedIdentifier(element, "PROFT", 3, bytes);
    report.hoursNotANumber(element, bytes);
    report.impossibleHours(element, bytes, false, 40, bytes);
    report.groupNameNotSplit(element, bytes, bytes, bytes);
    report.unreadEntity(element, "PROFT", "NOMBRE", "entité", bytes);
    report.lostCharacters(element, "PROFT", "NOMBRE", "Łukasz €", bytes);
    report.cutText(element, "PROFT", "NOMBRE", bytes, 3);
    report.changedCode(element, "PROFT", "ABREV", bytes, bytes);
    for (std::size_t k = 0; k < kReportKinds; ++k)
        EXPECT_GT(report.count(static_cast<ReportKind>(k)), 0u) << k;
    const std::string text = report.text();
    EXPECT_NE(text.find("«aé€\xc2\x81\xc2\x9dÿ»"), std::string::npos) << text;
    EXPECT_EQ(text.capacity(), text.size());
}

}  // namespace
}  // namespace lantrevo

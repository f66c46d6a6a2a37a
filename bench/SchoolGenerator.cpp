#include "bench/SchoolGenerator.h"

#include <cstdio>
#include <random>
#include <vector>

namespace lantrevo::bench {
namespace {

const std::vector<std::string> kFirstNames = {
    "María", "Manuel",  "Marta",     "Miguel", "Montserrat", "Jordi", "Josep",  "José",   "Juan",
    "Ana",   "Antonio", "Àngels",    "Carmen", "Carlos",     "Núria", "Pedro",  "Pilar",  "Laura",
    "Lluís", "Elena",   "Francisco", "Isabel", "Raúl",       "Rosa",  "Sergio", "Sílvia", "Teresa"};
const std::vector<std::string> kSurnames = {
    "García",    "Martínez", "López",  "Sánchez", "Pérez", "Gómez",  "Martín", "Jiménez", "Ruiz",
    "Hernández", "Díaz",     "Moreno", "Álvarez", "Muñoz", "Romero", "Puig",   "Vidal",   "Ferrer",
    "Serra",     "Soler",    "Font",   "Casas",   "Mas",   "Roca",   "Pujol",  "Ibáñez",  "Núñez"};
const std::vector<std::string> kSubjectNames = {"Matemáticas",
                                                "Lengua Castellana y Literatura",
                                                "Llengua Catalana",
                                                "Inglés",
                                                "Física y Química",
                                                "Biología y Geología",
                                                "Geografía e Historia",
                                                "Educación Física",
                                                "Música",
                                                "Tecnología",
                                                "Educación Plástica",
                                                "Filosofía",
                                                "Latín",
                                                "Griego",
                                                "Economía",
                                                "Francés",
                                                "Dibujo Técnico",
                                                "Religión",
                                                "Informática",
                                                "Psicología"};
const std::vector<std::string> kLevels = {"ESO", "BACH", "BACH CIENCIAS", "CFGM", "PFI"};
const std::vector<std::string> kRoomKinds = {"Aula",     "Laboratorio",    "Taller",
                                             "Gimnasio", "Aula de Música", "Sala de Informática"};

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

std::string numbered(const char* prefix, int n) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%05d", prefix, n);
    return buffer;
}

// A subject's identifier ends in its number in base 36, four digits: the
// timetabler's subject code is the identifier's last four characters, and a
// district's subjects outnumber the 10,000 that four decimal digits give.
std::string subjectId(int n) {
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string suffix(4, '0');
    for (int i = 3; i >= 0 && n > 0; --i, n /= 36) suffix[std::size_t(i)] = kDigits[n % 36];
    return "ASG-" + suffix;
}

}  // namespace

std::string generateSchool(int times, unsigned seed, SchoolSize size) {
    std::mt19937 random(seed);
    auto pick = [&](const std::vector<std::string>& list) -> const std::string& {
        return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random)];
    };
    const int teachers = size.teachers * times;
    const int rooms = size.rooms * times;
    const int groups = size.groups * times;
    const int subjects = size.subjects * times;

    std::string xml;
    xml.reserve(static_cast<std::size_t>(times) * 400000);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document>\n  <subjects>\n";
    for (int i = 0; i < subjects; ++i) {
        std::string name = pick(kSubjectNames);
        if (i % 3 == 1) name += " " + std::to_string(i % 4 + 1);
        xml += "    <subject id=\"" + subjectId(i) + "\" name=\"" + escaped(name) + "\"";
        if (i % 5 != 0)
            xml += " hours=\"" + std::string(i % 7 == 0 ? "2.5" : std::to_string(i % 4 + 1)) + "\"";
        xml += "/>\n";
    }
    xml += "  </subjects>\n  <teachers>\n";
    for (int i = 0; i < teachers; ++i) {
        const std::string name = pick(kFirstNames) + " " + pick(kSurnames) + " " + pick(kSurnames);
        xml += "    <teacher id=\"" + numbered("PRF", i) + "\">" + escaped(name) + "</teacher>\n";
    }
    xml += "  </teachers>\n  <locations>\n";
    for (int i = 0; i < rooms; ++i)
        xml += "    <location id=\"" + numbered("LOC", i) + "\">" + escaped(pick(kRoomKinds)) + " " +
               std::to_string(i % 40 + 1) + "</location>\n";
    xml += "  </locations>\n  <groups>\n";
    std::uniform_int_distribution<int> anySubject(0, subjects - 1);
    std::uniform_int_distribution<int> anyTeacher(0, teachers - 1);
    for (int g = 0; g < groups; ++g) {
        const std::string name =
            std::to_string(g % 4 + 1) + " " + pick(kLevels) + " " + static_cast<char>('A' + g % 6);
        xml += "    <group id=\"" + numbered("GRP", g) + "\" name=\"" + escaped(name) +
               "\">\n      <assigned-subjects>\n";
        for (int a = 0; a < size.assignedPerGroup; ++a) {
            xml += "        <assigned-subject id=\"" + subjectId(anySubject(random)) +
                   "\">\n          <assigned-teachers>\n";
            const int count = a % 3 == 0 ? 2 : 1;
            for (int t = 0; t < count; ++t)
                xml += "            <assigned-teacher id=\"" + numbered("PRF", anyTeacher(random)) + "\"/>\n";
            xml += "          </assigned-teachers>\n        </assigned-subject>\n";
        }
        xml += "      </assigned-subjects>\n    </group>\n";
    }
    xml += "  </groups>\n</document>\n";
    return xml;
}

}  // namespace lantrevo::bench

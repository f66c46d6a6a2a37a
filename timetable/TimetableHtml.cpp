/*
 * Writes the whole timetable page to an HtmlOutput in one forward pass, using what a WeekLayout
 * has already worked out: rows, grids, clashes, lessons lacking catalogue entries and lessons in
 * no cell. writeTimetableHtml builds a PageWriter. Its constructor first numbers each resource's
 * grid and labels each row. Its write then emits the head, the colour rules, the index, every grid
 * and the three lists, in that order. All helpers share that grid numbering, so each link in the
 * index and the lists points at the anchor its grid writes.
 */
#include "timetable/TimetableHtml.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

namespace lantrevo {
namespace {

// What the page calls each kind of resource.
struct KindWords {
    std::string_view one;      // a grid's heading, the clash list
    std::string_view many;     // the index
    std::string_view anchor;   // the grids' anchors: "#profesor-3"
    std::string_view missing;  // a lesson without one
    std::string_view inText;   // within a sentence: "coincidencia de profesor", "profesor P-99"
};

// Indexed by index(Resource), so the rows stay in the order group, teacher, room; words() reads
// them by that index alone.
constexpr std::array<KindWords, 3> kWords{{
    {"Grupo", "Grupos", "grupo", "sin grupo", "grupo"},
    {"Profesor", "Profesores", "profesor", "sin profesor", "profesor"},
    {"Aula", "Aulas", "aula", "sin aula", "aula"},
}};

const KindWords& words(Resource kind) { return kWords[index(kind)]; }

// The other two resources a lesson shows in a grid of one kind.
std::array<Resource, 2> othersOf(Resource kind) {
    // A room's grid shows group and teacher, reached by falling out of the switch; the order
    // returned is the order in which the lesson's lines appear in its cell.
    switch (kind) {
    case Resource::Group:
        return {Resource::Teacher, Resource::Room};
    case Resource::Teacher:
        return {Resource::Group, Resource::Room};
    case Resource::Room:
        break;
    }
    return {Resource::Group, Resource::Teacher};
}

// Fitted to one grid per A4 landscape page when printed; colours kept in
// print, where browsers drop backgrounds by default. A lesson naming what the
// document lacks has a dashed outline drawn inside the solid one of a clash's
// cell, so that a cell can show both.
constexpr std::string_view kStyle = R"(
html{-webkit-print-color-adjust:exact;print-color-adjust:exact}
body{margin:1.5em auto;max-width:78em;padding:0 1em;font:14px/1.35 "DejaVu Sans",Verdana,Arial,sans-serif;color:#1b1b1b;background:#fff}
h1{font-size:1.6em;margin:0 0 .2em}
h2{font-size:1.25em;margin:0 0 .5em}
h3{font-size:1.05em;margin:.8em 0 .3em}
a{color:#1a4f8b}
.resumen{color:#444;margin:0 0 1em}
nav ul{columns:15em;margin:0;padding:0 0 0 1.2em}
nav li{break-inside:avoid}
.lista,.rejilla,nav{margin:0 0 2.5em}
.lista table{border-collapse:collapse;width:100%}
.lista th,.lista td{border:1px solid #b5b5b5;padding:3px 6px;text-align:left;vertical-align:top}
.lista thead th{background:#ececec}
.lista td.hora{white-space:nowrap}
.lista ul{margin:0;padding:0 0 0 1.1em}
.semana{border-collapse:collapse;width:100%;table-layout:fixed}
.semana th,.semana td{border:1px solid #8d8d8d;vertical-align:top;padding:0}
.semana thead th{background:#e4e4e4;padding:4px}
.semana th.hora{width:7.5em;background:#f1f1f1;font-weight:normal;padding:4px;white-space:nowrap}
.semana td.nohay{background:repeating-linear-gradient(135deg,#f6f6f6 0 5px,#e3e3e3 5px 10px)}
.semana td.choque{outline:3px solid #c62828;outline-offset:-3px}
.semana td div{padding:3px 5px;overflow-wrap:anywhere}
.semana td div+div{border-top:1px dashed #555}
.semana td div.ausente{padding:7px 9px;outline:2px dashed #e65100;outline-offset:-5px}
.semana b,.semana span{display:block}
.semana span{font-size:.86em}
.semana span.ausente{color:#8a3a00;font-weight:bold}
.semana small{display:block;padding:2px 5px;color:#555;font-size:.8em}
.falta{color:#666;font-style:italic}
.aviso{color:#b71c1c;font-weight:bold}
p.aviso{margin:0;padding:2px 5px;font-size:.8em;background:#fdecea}
.tipo{color:#555;font-weight:normal;font-size:.8em}
.fuera{margin:.5em 0 0;font-size:.9em}
.arriba{margin:.4em 0 0;font-size:.85em}
@page{size:A4 landscape;margin:9mm}
@media print{
body{margin:0;max-width:none;padding:0;font-size:8.5pt}
a{color:inherit;text-decoration:none}
.arriba{display:none}
.rejilla,.lista{break-before:page;page-break-before:always;margin:0}
.rejilla{break-inside:avoid;page-break-inside:avoid}
.semana tr{break-inside:avoid;page-break-inside:avoid}
}
)";

// FNV-1a: small, and the same on every machine.
std::uint32_t hashOf(std::string_view text) {
    // Starts from the FNV-1a offset basis; each byte is XORed in, then multiplied by the FNV
    // prime, wrapping modulo 2^32 because the type is unsigned. Bytes are taken as unsigned, so
    // text beyond ASCII hashes alike whatever the signedness of char.
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

// Turns a hue in degrees and saturation and lightness as fractions into "#rrggbb". From
// subjectColour, lightness of 0.80 to 0.88 and saturation of at most 0.79 keep each channel
// between about 0.64 and 0.98 of 255, so each prints as two hex digits and the eight bytes hold
// the seven characters and the terminator.
std::string hexColour(double hue, double saturation, double lightness) {
    // HSL to RGB, as CSS defines it.
    const auto channel = [&](double n) {
        // n is 0 for red, 8 for green and 4 for blue. Example with hue 0, red: k = 0, min(-3, 9,
        // 1) = -3, clamped to -1, so value = lightness + a, the brightest channel.
        const double k = std::fmod(n + hue / 30.0, 12.0);
        const double a = saturation * std::min(lightness, 1.0 - lightness);
        const double value = lightness - a * std::max(-1.0, std::min({k - 3.0, 9.0 - k, 1.0}));
        return static_cast<int>(std::lround(value * 255.0));
    };
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", channel(0), channel(8), channel(4));
    return hex;
}

// Holds references only, to the layout, its timetable and the output, which must outlive it; one
// writer serves one page.
class PageWriter {
public:
    // positions_ gets a slot for every identifier of each kind, 0 for one without a grid, and the
    // i-th grid of a kind is numbered i + 1. With grids {4, 1}, group 4 becomes "grupo-1" and
    // group 1 becomes "grupo-2". rowLabels_ gets one label per layout row, taken from the row's
    // first interval.
    PageWriter(const WeekLayout& layout, HtmlOutput& out)
        : layout_(layout), timetable_(layout.timetable()), out_(out) {
        for (const Resource kind : kResources) {
            auto& positions = positions_[index(kind)];
            positions.assign(timetable_.resourceIds(kind).size(), 0);
            const auto& grids = layout_.grids(kind);
            for (std::size_t i = 0; i < grids.size(); ++i) positions[grids[i]] = i + 1;
        }
        for (const WeekLayout::Row& row : layout_.rows())
            rowLabels_.push_back(timesOf(*row.first, timetable_.intervalIds()[row.interval]));
    }

    // The colour rules go between the style tags because writeColours emits bare CSS; the grids
    // precede the lists so that, in print, each grid takes its own page ahead of them.
    void write(std::string_view documentName) {
        out_.markup("<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n")
            .markup("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n")
            .markup("<title>Horario de ")
            .text(documentName)
            .markup("</title>\n<style>")
            .markup(kStyle);
        writeColours();
        out_.markup("</style>\n</head>\n<body>\n<header id=\"inicio\">\n<h1>Horario de ")
            .text(documentName)
            .markup("</h1>\n");
        writeSummary();
        out_.markup("</header>\n");
        writeIndex();
        for (const Resource kind : kResources)
            for (const std::uint32_t resource : layout_.grids(kind)) writeGrid(kind, resource);
        // The lists close the page: the index leads to them, and the grids
        // they point to come first on paper.
        writeClashes();
        writeLacking();
        writeOutside();
        out_.markup("</body>\n</html>\n");
    }

private:
    // The label of an interval is "08:00–09:00" when both times are set, the single time when only
    // one is set, and the identifier id when neither is.
    static std::string timesOf(const TimetableInterval& interval, std::string_view id) {
        if (interval.begin.empty() && interval.end.empty()) return std::string(id);
        if (interval.begin.empty() || interval.end.empty()) return interval.begin + interval.end;
        return interval.begin + "\u2013" + interval.end;
    }

    // A day by its position in the time-table; its identifier stands in when its name is empty.
    std::string_view dayName(std::size_t day) const {
        const TimetableDay& d = timetable_.days()[day];
        return d.name.empty() ? std::string_view(d.id) : std::string_view(d.name);
    }

    // A day as a lesson names it: by the day's name when the time-table has
    // the day.
    std::string_view dayNamed(std::uint32_t dayId) const {
        // dayOfIdentifier gives kNoNumber for an identifier that no day of the time-table carries,
        // and the bare identifier is then shown.
        const std::uint32_t day = layout_.dayOfIdentifier(dayId);
        return day == kNoNumber ? std::string_view(timetable_.dayIds()[dayId]) : dayName(day);
    }

    // Writes one rule per activity that some lesson uses, such as ".m7{background:…}". writeCell
    // and writeLesson use the same class names, "m" plus the activity number, so the colour
    // follows the activity's subject key.
    void writeColours() {
        std::vector<bool> used(timetable_.activityIds().size(), false);
        for (const TimetableLesson& lesson : timetable_.lessons()) used[lesson.activity] = true;
        for (std::uint32_t a = 0; a < used.size(); ++a)
            if (used[a])
                out_.markup(".m")
                    .number(a)
                    .markup("{background:")
                    .markup(subjectColour(layout_.subjectKey(a)))
                    .markup("}\n");
    }

    void writeSummary() {
        // The singular is used only for exactly one, so none reads "0 clases". The sentence for a
        // timetable with no lesson comes after the counts rather than replacing them.
        const auto count = [this](std::size_t n, std::string_view one, std::string_view many) {
            out_.number(n).markup(" ").markup(n == 1 ? one : many);
        };
        out_.markup("<p class=\"resumen\">");
        count(timetable_.days().size(), "día", "días");
        out_.markup(" · ");
        count(layout_.rows().size(), "franja horaria", "franjas horarias");
        out_.markup(" · ");
        count(timetable_.lessons().size(), "clase", "clases");
        out_.markup("</p>\n");
        if (timetable_.lessons().empty()) out_.markup("<p>El horario no tiene ninguna clase.</p>\n");
    }

    // The clash list and the outside list are always written, even when empty, so their links are
    // always present. A kind with no grid keeps its heading with count 0 but gets no list.
    void writeIndex() {
        out_.markup(
                "<nav aria-label=\"Índice\">\n<h2>Índice</h2>\n<p><a href=\"#coincidencias\">Coincidencias (")
            .number(layout_.clashes().size())
            .markup(")</a> · ");
        // Its list is left out when no lesson lacks anything, and so is its link.
        if (layout_.lackingCount() > 0)
            out_.markup("<a href=\"#faltan\">Clases con datos que faltan en el documento (")
                .number(layout_.lackingCount())
                .markup(")</a> · ");
        out_.markup("<a href=\"#fuera\">Clases fuera del horario de su día (")
            .number(layout_.outside().size())
            .markup(")</a></p>\n");
        for (const Resource kind : kResources) {
            const auto& grids = layout_.grids(kind);
            out_.markup("<h3>").markup(words(kind).many).markup(" (").number(grids.size()).markup(")</h3>\n");
            if (grids.empty()) continue;
            out_.markup("<ul>\n");
            for (const std::uint32_t resource : grids) {
                out_.markup("<li>");
                link(kind, resource);
                out_.markup("</li>\n");
            }
            out_.markup("</ul>\n");
        }
        out_.markup("</nav>\n");
    }

    // The name of a resource's grid, its link's target: "grupo-3".
    HtmlOutput& anchor(Resource kind, std::uint32_t resource) {
        // Returns the output so the caller can go on chaining. The number is the grid's place from
        // the constructor, not the resource number, so anchors run 1, 2, 3 within each kind.
        return out_.markup(words(kind).anchor).markup("-").number(positions_[index(kind)][resource]);
    }

    // Index, clash list and resource cells all use this, so every link targets the anchor that
    // writeGrid gives the same resource.
    void link(Resource kind, std::uint32_t resource) {
        out_.markup("<a href=\"#");
        anchor(kind, resource).markup("\">").text(layout_.name(kind, resource)).markup("</a>");
    }

    // A lesson in a line of a list: its subject and the resources other
    // than except.
    void lessonLine(std::uint32_t lesson, std::optional<Resource> except) {
        // Resources follow the kResources order; an empty except shows all three, otherwise the
        // kind the surrounding row already names is skipped.
        const TimetableLesson& l = timetable_.lessons()[lesson];
        out_.text(layout_.subjectName(l.activity));
        for (const Resource kind : kResources) {
            if (kind == except) continue;
            out_.markup(" · ");
            resourceName(kind, l.resources[index(kind)]);
        }
    }

    void resourceName(Resource kind, std::uint32_t resource) {
        // kNoNumber marks a lesson with none of this kind; it reads "sin grupo", "sin profesor" or
        // "sin aula" in the muted "falta" style.
        if (resource == kNoNumber)
            out_.markup("<span class=\"falta\">").markup(words(kind).missing).markup("</span>");
        else
            out_.text(layout_.name(kind, resource));
    }

    // Opens the section of a list with its count in its heading, then its
    // introduction and the head of its table (head). An empty list says so
    // (none) and is closed at once: false.
    bool openList(std::string_view id, std::string_view title, std::size_t count, std::string_view none,
                  std::string_view head) {
        // On true the caller writes the rows and must end with closeList, because head opens the
        // table and its tbody; on false the section is already closed.
        out_.markup("<section id=\"")
            .markup(id)
            .markup("\" class=\"lista\">\n<h2>")
            .markup(title)
            .markup(" (")
            .number(count)
            .markup(")</h2>\n");
        if (count == 0) {
            out_.markup("<p>").markup(none).markup("</p>\n</section>\n");
            return false;
        }
        out_.markup(head);
        return true;
    }

    void closeList() { out_.markup("</tbody>\n</table>\n</section>\n"); }

    void writeClashes() {
        const auto& clashes = layout_.clashes();
        // Each row names the clashing kind, links the resource's grid, and lists the lessons
        // sharing the cell without the clashing kind, which the row already shows.
        if (!openList(
                "coincidencias", "Coincidencias", clashes.size(), "No hay coincidencias.",
                "<p>Dos o más clases de un mismo grupo, profesor o aula en el mismo intervalo del mismo "
                "día. En las rejillas se marcan en rojo.</p>\n<table>\n<thead><tr><th>Coincide</th>"
                "<th>Nombre</th><th>Día</th><th>Hora</th><th>Clases</th></tr></thead>\n<tbody>\n"))
            return;
        for (const WeekLayout::Clash& clash : clashes) {
            out_.markup("<tr><td>").markup(words(clash.kind).one).markup("</td><td>");
            link(clash.kind, clash.resource);
            out_.markup("</td><td>")
                .text(dayName(clash.day))
                .markup("</td><td class=\"hora\">")
                .text(rowLabels_[clash.row])
                .markup("</td><td><ul>");
            for (const std::uint32_t lesson : clash.lessons) {
                out_.markup("<li>");
                lessonLine(lesson, clash.kind);
                out_.markup("</li>");
            }
            out_.markup("</ul></td></tr>\n");
        }
        closeList();
    }

    // What the document's catalogue lacks of a lesson, by kind and
    // identifier: "grupo G-X y profesor P-99".
    void lackingWords(std::uint32_t lesson, std::uint8_t lacking) {
        const TimetableLesson& l = timetable_.lessons()[lesson];
        // left counts the items still to write, and separate runs after each one. With subject,
        // teacher and room lacking, left goes from 3 to 2 and gives ", ", from 2 to 1 and gives "
        // y ", and from 1 to 0 and gives nothing: "asignatura A, profesor P y aula R".
        int left = std::popcount(lacking);
        const auto separate = [&] {
            --left;
            if (left > 1) out_.markup(", ");
            if (left == 1) out_.markup(" y ");
        };
        // The order of a lesson line: subject, group, teacher, room.
        if (lacking & kLackingSubject) {
            // The activity's subject identifier is shown, since the catalogue has no name for it.
            out_.markup("asignatura ").text(timetable_.activity(l.activity)->subject);
            separate();
        }
        for (const Resource kind : kResources) {
            // Bits 0 to 2 of lacking are the resource kinds by index, and the subject has its own
            // bit. Identifiers are shown because the catalogue that lacks them holds no names.
            if (!(lacking & (1u << index(kind)))) continue;
            out_.markup(words(kind).inText)
                .markup(" ")
                .text(timetable_.resourceIds(kind)[l.resources[index(kind)]]);
            separate();
        }
    }

    void writeLacking() {
        // Nothing is written when no lesson lacks anything, in step with the index, which then has
        // no link. That is also why openList's result needs no check below.
        if (layout_.lackingCount() == 0) return;
        openList("faltan", "Clases con datos que faltan en el documento", layout_.lackingCount(), "",
                 "<p>Clases cuyo grupo, profesor, aula o asignatura no está en el documento de SAGA, como "
                 "cuando el horario se importó en un documento que luego los perdió o en el de otro centro. "
                 "En las rejillas se marcan con un recuadro naranja de trazos.</p>\n<table>\n<thead><tr>"
                 "<th>Día</th><th>Hora</th><th>Asignatura</th><th>Grupo</th><th>Profesor</th><th>Aula</th>"
                 "<th>No está en el documento</th></tr></thead>\n<tbody>\n");
        const auto lessonCount = static_cast<std::uint32_t>(timetable_.lessons().size());
        // Walks every lesson by number, so the rows follow lesson order rather than day and time.
        for (std::uint32_t lesson = 0; lesson < lessonCount; ++lesson) {
            const std::uint8_t lacking = layout_.lacking(lesson);
            if (!lacking) continue;
            const TimetableLesson& l = timetable_.lessons()[lesson];
            // rowOf gives kNoNumber for a lesson in no cell; its interval identifier then stands
            // in for the times.
            const std::uint32_t row = layout_.rowOf(lesson);
            out_.markup("<tr><td>")
                .text(dayNamed(l.day))
                .markup("</td><td class=\"hora\">")
                // A lesson in no cell has no times: its interval as it names it.
                .text(row == kNoNumber ? std::string_view(timetable_.intervalIds()[l.interval])
                                       : std::string_view(rowLabels_[row]))
                .markup("</td><td>")
                .text(layout_.subjectName(l.activity))
                .markup("</td>");
            resourceCells(l);
            out_.markup("<td>");
            lackingWords(lesson, lacking);
            out_.markup("</td></tr>\n");
        }
        closeList();
    }

    // A lesson's group, teacher and room, a cell each, linked to their grids.
    void resourceCells(const TimetableLesson& l) {
        for (const Resource kind : kResources) {
            out_.markup("<td>");
            const std::uint32_t resource = l.resources[index(kind)];
            // A missing resource has no grid to link to, so only its "sin …" words are written.
            if (resource == kNoNumber)
                resourceName(kind, resource);
            else
                link(kind, resource);
            out_.markup("</td>");
        }
    }

    // Why a lesson falls in no cell.
    void whyOutside(std::uint32_t lesson) {
        const TimetableLesson& l = timetable_.lessons()[lesson];
        // Either the time-table lacks the lesson's day, or it has the day but that day lacks the
        // lesson's interval; the message says which.
        if (layout_.dayOfIdentifier(l.day) == kNoNumber)
            out_.markup("el horario no tiene el día ").text(timetable_.dayIds()[l.day]);
        else
            out_.text(dayNamed(l.day))
                .markup(" no tiene el intervalo ")
                .text(timetable_.intervalIds()[l.interval]);
    }

    void writeOutside() {
        const auto& outside = layout_.outside();
        if (!openList(
                "fuera", "Clases fuera del horario de su día", outside.size(),
                "Todas las clases están en un intervalo de su día.",
                "<p>Clases en un día que el horario no tiene, o en un intervalo que su día no tiene: no "
                "caben en ninguna rejilla.</p>\n<table>\n<thead><tr><th>Día</th><th>Intervalo</th>"
                "<th>Asignatura</th><th>Grupo</th><th>Profesor</th><th>Aula</th><th>Motivo</th></tr>"
                "</thead>\n<tbody>\n"))
            return;
        // Rows follow the order of layout_.outside(), with day and interval as the lesson gives
        // them and the reason from whyOutside.
        for (const std::uint32_t lesson : outside) {
            const TimetableLesson& l = timetable_.lessons()[lesson];
            out_.markup("<tr><td>")
                .text(dayNamed(l.day))
                .markup("</td><td>")
                .text(timetable_.intervalIds()[l.interval])
                .markup("</td><td>")
                .text(layout_.subjectName(l.activity))
                .markup("</td>");
            resourceCells(l);
            out_.markup("<td>");
            whyOutside(lesson);
            out_.markup("</td></tr>\n");
        }
        closeList();
    }

    // Writes a heading with the kind and the name, a column per day, then a row per layout row;
    // the section's id is the anchor that links target.
    void writeGrid(Resource kind, std::uint32_t resource) {
        out_.markup("<section class=\"rejilla\" id=\"");
        anchor(kind, resource)
            .markup("\">\n<h2><span class=\"tipo\">")
            .markup(words(kind).one)
            .markup("</span> ")
            .text(layout_.name(kind, resource))
            .markup("</h2>\n<table class=\"semana\">\n<thead><tr><th class=\"hora\">Hora</th>");
        const std::size_t dayCount = timetable_.days().size();
        for (std::size_t day = 0; day < dayCount; ++day)
            out_.markup("<th>").text(dayName(day)).markup("</th>");
        out_.markup("</tr></thead>\n<tbody>\n");

        // The loop takes the lessons in one forward pass. It relies on lessonsOf listing them by
        // row, then by day, with those in no cell last. For each cell, end advances over the
        // lessons of that row and day. Example: lessons at (row 0, day 1), (row 0, day 1), (row 2,
        // day 0). Cell (0,0) gets none, (0,1) gets two and is a clash, and (2,0) gets the third.
        const auto lessons = layout_.lessonsOf(kind, resource);
        std::size_t next = 0;
        for (std::size_t row = 0; row < layout_.rows().size(); ++row) {
            out_.markup("<tr><th class=\"hora\">").text(rowLabels_[row]).markup("</th>");
            for (std::size_t day = 0; day < dayCount; ++day) {
                std::size_t end = next;
                while (end < lessons.size() && layout_.rowOf(lessons[end]) == row &&
                       layout_.dayOf(lessons[end]) == day)
                    ++end;
                writeCell(kind, day, row, lessons.subspan(next, end - next));
                next = end;
            }
            out_.markup("</tr>\n");
        }
        out_.markup("</tbody>\n</table>\n");

        // Those left are the ones that fall in no cell.
        if (next < lessons.size()) {
            out_.markup(
                "<p class=\"fuera\"><span class=\"aviso\">Fuera del horario de su día:</span></p><ul>");
            for (; next < lessons.size(); ++next) {
                const TimetableLesson& l = timetable_.lessons()[lessons[next]];
                out_.markup("<li>")
                    .text(dayNamed(l.day))
                    .markup(", ")
                    .text(timetable_.intervalIds()[l.interval])
                    .markup(": ");
                lessonLine(lessons[next], kind);
                out_.markup("</li>");
            }
            out_.markup("</ul>\n");
        }
        out_.markup("<p class=\"arriba\"><a href=\"#inicio\">Volver al índice</a></p>\n</section>\n");
    }

    void writeCell(Resource kind, std::size_t day, std::size_t row, std::span<const std::uint32_t> lessons) {
        // A null slot means that day has no interval in this row, and the cell is drawn striped.
        // Two or more lessons give a red outline with each lesson coloured separately. One lesson
        // fills the cell with its colour. An empty cell stays plain.
        const TimetableInterval* slot = layout_.slot(day, row);
        if (!slot) {
            out_.markup("<td class=\"nohay\"></td>");
            return;
        }
        if (lessons.size() > 1)
            out_.markup("<td class=\"choque\"><p class=\"aviso\">Coincidencia</p>");
        else if (lessons.size() == 1)
            // The lesson's colour fills its cell.
            out_.markup("<td class=\"m").number(timetable_.lessons()[lessons[0]].activity).markup("\">");
        else
            out_.markup("<td>");
        // A day whose interval keeps other times than the row's says so.
        const WeekLayout::Row& shown = layout_.rows()[row];
        // Rows are labelled by their first interval. A day whose interval in this row is a
        // different one, with other begin or end times, shows its own times at the top of the
        // cell. The same interval, or one with equal times, adds nothing.
        if (slot != shown.first && (slot->begin != shown.first->begin || slot->end != shown.first->end))
            out_.markup("<small>")
                .text(timesOf(*slot, timetable_.intervalIds()[shown.interval]))
                .markup("</small>");
        // coloured is true exactly when the cell is a clash, so each lesson gets its own
        // background inside the red outline.
        for (const std::uint32_t lesson : lessons) writeLesson(kind, lesson, lessons.size() > 1);
        out_.markup("</td>");
    }

    // coloured: the lesson has its own colour, as it shares its cell.
    void writeLesson(Resource kind, std::uint32_t lesson, bool coloured) {
        const TimetableLesson& l = timetable_.lessons()[lesson];
        // Nonzero when the catalogue lacks something the lesson names; the lesson's div then gets
        // the dashed orange outline.
        const std::uint8_t lacking = layout_.lacking(lesson);
        if (coloured)
            out_.markup("<div class=\"m").number(l.activity).markup(lacking ? " ausente\">" : "\">");
        else
            out_.markup(lacking ? "<div class=\"ausente\">" : "<div>");
        out_.markup("<b>").text(layout_.subjectName(l.activity)).markup("</b>");
        for (const Resource other : othersOf(kind)) {
            out_.markup("<span>");
            resourceName(other, l.resources[index(other)]);
            out_.markup("</span>");
        }
        // The cell marks a clash of this grid's own kind; the other two are
        // named on the lesson.
        const std::uint8_t others = layout_.clashKinds(lesson) & ~(1u << index(kind));
        if (others) {
            out_.markup("<span class=\"aviso\">Coincidencia de ");
            bool first = true;
            for (const Resource other : kResources) {
                if (!(others & (1u << index(other)))) continue;
                if (!first) out_.markup(" y ");
                out_.markup(words(other).inText);
                first = false;
            }
            out_.markup("</span>");
        }
        if (lacking) {
            out_.markup("<span class=\"ausente\">")
                .markup(std::popcount(lacking) > 1 ? "No están" : "No está")
                .markup(" en el documento de SAGA: ");
            lackingWords(lesson, lacking);
            out_.markup("</span>");
        }
        out_.markup("</div>");
    }

    const WeekLayout& layout_;
    const Timetable& timetable_;
    HtmlOutput& out_;
    // By resource number: its grid's place among those of its kind, from 1.
    std::array<std::vector<std::size_t>, 3> positions_;
    // One label per entry of layout_.rows(), by row number, filled once in the constructor.
    std::vector<std::string> rowLabels_;
    // By day identifier: the first day of the time-table with it, or kNoNumber.
};

}  // namespace

// Example: a hash of 1000 gives hue 1000 % 360 = 280, saturation 0.55 + 0.12 × ((1000 >> 9) % 3 =
// 1) = 0.67 and lightness 0.80 + 0.04 × ((1000 >> 13) % 3 = 0) = 0.80. Saturation can only be
// 0.55, 0.67 or 0.79, and lightness only 0.80, 0.84 or 0.88.
std::string subjectColour(std::string_view subjectKey) {
    const std::uint32_t hash = hashOf(subjectKey);
    // Light, moderately saturated tones: the hue spreads subjects apart, the
    // small steps of saturation and lightness tell apart two of like hue.
    const double hue = hash % 360;
    const double saturation = 0.55 + 0.12 * ((hash >> 9) % 3);
    const double lightness = 0.80 + 0.04 * ((hash >> 13) % 3);
    return hexColour(hue, saturation, lightness);
}

void writeTimetableHtml(const WeekLayout& layout, std::string_view documentName, HtmlOutput& out) {
    // A temporary writer produces the whole page within this call.
    PageWriter(layout, out).write(documentName);
}

}  // namespace lantrevo

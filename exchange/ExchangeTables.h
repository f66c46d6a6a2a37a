// The exchange tables shared with the timetabler: the one place that spells
// their names and their columns (in file order).
#pragma once

#include "exchange/ColumnDef.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace lantrevo {

// The exchange directory, and the folder the file dialog opens in; both reach
// their directories through the drive mapping.
inline constexpr std::string_view kExchangeDir = "C:\\MTEMP";
// Either letter case serves: mapWindowsPath matches each component ignoring case and takes the
// spelling found on disk.
inline constexpr std::string_view kDialogInitialDir = "c:\\mtemp\\saga";

// Added to a table's name to give its file name, as in "ASIGT.DBF".
inline constexpr std::string_view kTableExtension = ".DBF";
inline constexpr std::string_view kIndexExtension = ".MDX";

namespace col {
// Each column name is spelled once here; the definitions below and any lookup through columnWidth
// compare these same strings, and several (NOMBRE, IDSAGA, TURNO, HORAS) serve more than one
// table.
inline constexpr std::string_view COD = "COD";
inline constexpr std::string_view CODLARGO = "CODLARGO";
inline constexpr std::string_view NOMBRE = "NOMBRE";
inline constexpr std::string_view IDSAGA = "IDSAGA";
inline constexpr std::string_view HORAS = "HORAS";
inline constexpr std::string_view ABREV = "ABREV";
inline constexpr std::string_view DEPART = "DEPART";
inline constexpr std::string_view DNI = "DNI";
inline constexpr std::string_view EDIFICIO = "EDIFICIO";
inline constexpr std::string_view MAXALUM = "MAXALUM";
inline constexpr std::string_view TURNO = "TURNO";
inline constexpr std::string_view NIVEL = "NIVEL";
inline constexpr std::string_view CURSO = "CURSO";
inline constexpr std::string_view GRUPO = "GRUPO";
inline constexpr std::string_view DESCRIP = "DESCRIP";
inline constexpr std::string_view CASIG = "CASIG";
inline constexpr std::string_view CPROF = "CPROF";
inline constexpr std::string_view CGRUP = "CGRUP";
inline constexpr std::string_view CAULA = "CAULA";
inline constexpr std::string_view SESIONES = "SESIONES";
inline constexpr std::string_view DIHO = "DIHO";
inline constexpr std::string_view CODDIHO = "CODDIHO";
inline constexpr std::string_view DIA = "DIA";
inline constexpr std::string_view TEXTODIA = "TEXTODIA";
inline constexpr std::string_view HORA = "HORA";
inline constexpr std::string_view HORADESDE = "HORADESDE";
inline constexpr std::string_view HORAHASTA = "HORAHASTA";
inline constexpr std::string_view MINUTOS = "MINUTOS";
inline constexpr std::string_view CODGRUPO = "CODGRUPO";
inline constexpr std::string_view PROF = "PROF";
inline constexpr std::string_view ASIG = "ASIG";
inline constexpr std::string_view AULA = "AULA";
}  // namespace col

// A table as the tool knows it; columns views one of the constexpr arrays below, so a TableDef
// owns no storage and the whole set stays constant.
struct TableDef {
    std::string_view name;               // file name without extension
    std::span<const ColumnDef> columns;  // empty for SOLUC, which we never create
};

namespace detail {
using enum ColumnType;
// Each ColumnDef gives name, type and size; for String columns the size is the width, so COD holds
// 4 and IDSAGA 60, while Integer and Float columns carry 0.
inline constexpr ColumnDef kSubjectColumns[] = {
    {col::COD, String, 4},     {col::CODLARGO, String, 8}, {col::NOMBRE, String, 40},
    {col::IDSAGA, String, 60}, {col::HORAS, String, 8},
};
inline constexpr ColumnDef kTeacherColumns[] = {
    {col::ABREV, String, 4}, {col::NOMBRE, String, 40}, {col::DEPART, String, 40},
    {col::DNI, Integer, 0},  {col::IDSAGA, String, 60},
};
inline constexpr ColumnDef kRoomColumns[] = {
    {col::ABREV, String, 4},    {col::NOMBRE, String, 40}, {col::EDIFICIO, String, 1},
    {col::MAXALUM, Integer, 0}, {col::IDSAGA, String, 60},
};
// A group's name is spread over TURNO, NIVEL, CURSO and GRUPO, widths 1, 5, 3 and 2, seven
// characters in all; ABREV is its short code.
inline constexpr ColumnDef kGroupColumns[] = {
    {col::ABREV, String, 4}, {col::TURNO, String, 1},   {col::NIVEL, String, 5},    {col::CURSO, String, 3},
    {col::GRUPO, String, 2}, {col::IDSAGA, String, 60}, {col::DESCRIP, String, 40},
};
// CASIG, CPROF, CGRUP and CAULA are 4 wide, as are COD and ABREV in the catalogues; HORAS is a
// Float here, though ASIGNOMT keeps it as 8 characters of text.
inline constexpr ColumnDef kAssignmentColumns[] = {
    {col::CASIG, String, 4}, {col::CPROF, String, 4},     {col::CGRUP, String, 4}, {col::CAULA, String, 4},
    {col::TURNO, String, 1}, {col::NIVEL, String, 5},     {col::CURSO, String, 3}, {col::GRUPO, String, 2},
    {col::HORAS, Float, 0},  {col::SESIONES, String, 20},
};
inline constexpr ColumnDef kDayHourColumns[] = {
    {col::DIHO, String, 10},     {col::CODDIHO, String, 10}, {col::DIA, String, 20},
    {col::TEXTODIA, String, 20}, {col::HORA, String, 8},     {col::HORADESDE, String, 8},
    {col::HORAHASTA, String, 8}, {col::MINUTOS, String, 8},
};
}  // namespace detail

inline constexpr TableDef kSubjects{"ASIGNOMT", detail::kSubjectColumns};
inline constexpr TableDef kTeachers{"PROFT", detail::kTeacherColumns};
inline constexpr TableDef kRooms{"AULAT", detail::kRoomColumns};
inline constexpr TableDef kGroups{"GRUPOST", detail::kGroupColumns};
inline constexpr TableDef kAssignments{"ASIGT", detail::kAssignmentColumns};
inline constexpr TableDef kDayHours{"DIASHORAST", detail::kDayHourColumns};
// SOLUC has no columns, since the tool never creates it, so columnWidth gives 0 for every column
// of it.
inline constexpr TableDef kSolution{"SOLUC", {}};

// The tables the export writes, in the order it writes them.
inline constexpr const TableDef* kExportedTables[] = {&kSubjects, &kTeachers,    &kRooms,
                                                      &kGroups,   &kAssignments, &kDayHours};

// The width of a column of a table definition; 0 when it has none.
constexpr std::size_t columnWidth(const TableDef& def, std::string_view column) {
    // A linear search over at most ten columns: columnWidth(kGroups, "CURSO") is 3, while an
    // unknown name, a SOLUC column or an Integer or Float column all give 0.
    for (const ColumnDef& c : def.columns)
        if (c.name == column) return static_cast<std::size_t>(c.size);
    return 0;
}

}  // namespace lantrevo

// The logical column types with which the tool defines the tables it creates.
#pragma once

#include <string_view>

namespace lantrevo {

enum class ColumnType {
    String,   // character column of `size` bytes (1 to 254)
    Integer,  // whole number; written as N(11,0)
    Float,    // floating point; written as N(20,6)
};

struct ColumnDef {
    std::string_view name;  // at most 10 characters, upper case
    ColumnType type;
    int size;  // width of a String column; 0 for the numeric types
};

}  // namespace lantrevo

// The one exception type of the tool. Its message is the text the user reads
// in the error box or on stderr, so it names the file, table, column or row.
#pragma once

#include <stdexcept>
#include <string>

namespace lantrevo {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace lantrevo

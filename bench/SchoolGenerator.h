// Synthetic SAGA documents of a given size: n times a large secondary
// school, with Spanish and Catalan names that share initials, as real staff
// lists do. Deterministic for a seed.
#pragma once

#include <string>

namespace lantrevo::bench {

struct SchoolSize {
    int teachers = 150;
    int rooms = 60;
    int groups = 60;
    int subjects = 300;
    int assignedPerGroup = 25;  // 1,500 assigned subjects in all
};

// The document as UTF-8 XML text. Every element gets an identifier unique in
// the document; a subject's last four characters are unique too while there
// are fewer than 36^4 (1,679,616) subjects.
std::string generateSchool(int times, unsigned seed = 1, SchoolSize size = {});

}  // namespace lantrevo::bench

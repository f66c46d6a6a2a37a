// The school sizes a bench is asked for on its command line: each argument
// a whole N from 1 to 10000, the size as a multiple of a large secondary
// school.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace lantrevo::bench {

// The sizes the arguments name, or byDefault when there are none; nothing,
// after a usage line on stderr naming program, when one is not a size.
inline std::optional<std::vector<int>> schoolSizes(int argc, char** argv, const char* program,
                                                   std::vector<int> byDefault) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        const long n = std::strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != '\0' || n < 1 || n > 10000) {
            std::fprintf(stderr, "usage: %s [N ...]   (N from 1 to 10000; default:", program);
            for (const int size : byDefault) std::fprintf(stderr, " %d", size);
            std::fprintf(stderr, ")\n");
            return std::nullopt;
        }
        sizes.push_back(static_cast<int>(n));
    }
    return sizes.empty() ? byDefault : sizes;
}

}  // namespace lantrevo::bench

// The sample school of examples/: a SAGA document and the exchange directory
// beside it, as Merivane left it, under a drive C.
#pragma once

#include <filesystem>

namespace lantrevo::test {

inline const std::filesystem::path kSampleDriveC =
    std::filesystem::path(LANTREVO_TEST_DATA) / ".." / ".." / "examples" / "drive_c";
inline const std::filesystem::path kSampleExchange = kSampleDriveC / "MTEMP";
inline const std::filesystem::path kSampleDocument = kSampleExchange / "SAGA" / "escola.xml";

struct SampleCopy {
    std::filesystem::path exchange;
    std::filesystem::path document;
};

// A copy of the sample's drive C in dir, which the runs may change.
inline SampleCopy copySampleSchool(const std::filesystem::path& dir) {
    std::filesystem::copy(kSampleDriveC, dir / "drive_c", std::filesystem::copy_options::recursive);
    const std::filesystem::path exchange = dir / "drive_c" / "MTEMP";
    return {exchange, exchange / "SAGA" / "escola.xml"};
}

}  // namespace lantrevo::test

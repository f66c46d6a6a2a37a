// Reading what the Windows launcher hands over, and the handle argument the
// window embeds by as a result.
#include "app/WineHandOver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lantrevo {
namespace {

// One table row: the three host variables as the launcher would pass them, null meaning the
// variable is unset, with a name that SCOPED_TRACE prints when the row fails.
struct HandOverCase {
    const char* name;
    const char* window;
    const char* desktop;
    const char* area;
    // Expected: a host with these numbers, or an error with this text.
    std::optional<WineHostWindow> host;
    // Empty when the row expects success, and also for the row with no variables at all, where
    // neither a host nor an error comes back.
    std::string error;
};

TEST(ParseWineHandOver, ReadsTheHostsWindowOrSaysWhatIsWrong) {
    // Accepted rows cover hex in either case and negative or zero area numbers. Rejected rows
    // cover a 0x prefix, window 0, more than 32 bits, a wrong count of area numbers, blanks, a
    // plus sign, a trailing comma, a negative width and a number beyond int.
    const HandOverCase cases[] = {
        {"no host variables", nullptr, nullptr, nullptr, std::nullopt, ""},
        {"root coordinates", "3a00004", nullptr, "74,73,680,380",
         WineHostWindow{0x3a00004, 0, 74, 73, 680, 380}, ""},
        {"virtual desktop, upper-case hex", "E00001", "A00008", "14,43,100,80",
         WineHostWindow{0xe00001, 0xa00008, 14, 43, 100, 80}, ""},
        {"left of the primary monitor", "400001", nullptr, "-1900,-5,640,480",
         WineHostWindow{0x400001, 0, -1900, -5, 640, 480}, ""},
        {"empty client area", "400001", nullptr, "0,0,0,0", WineHostWindow{0x400001, 0, 0, 0, 0, 0}, ""},
        {"window with 0x", "0x400001", nullptr, "0,0,1,1", std::nullopt,
         "la variable LANTREVO_HOST_X11_WINDOW no es válida: '0x400001'"},
        {"window 0", "0", nullptr, "0,0,1,1", std::nullopt,
         "la variable LANTREVO_HOST_X11_WINDOW no es válida: '0'"},
        {"window above 32 bits", "100000000", nullptr, "0,0,1,1", std::nullopt,
         "la variable LANTREVO_HOST_X11_WINDOW no es válida: '100000000'"},
        {"desktop not hex", "400001", "escritorio", "0,0,1,1", std::nullopt,
         "la variable LANTREVO_HOST_X11_DESKTOP no es válida: 'escritorio'"},
        {"area missing", "400001", nullptr, nullptr, std::nullopt,
         "falta la variable LANTREVO_HOST_CLIENT_AREA"},
        {"three numbers", "400001", nullptr, "1,2,3", std::nullopt,
         "la variable LANTREVO_HOST_CLIENT_AREA no es válida: '1,2,3'"},
        {"five numbers", "400001", nullptr, "1,2,3,4,5", std::nullopt,
         "la variable LANTREVO_HOST_CLIENT_AREA no es válida: '1,2,3,4,5'"},
        {"blank after a comma", "400001", nullptr, "1, 2,3,4", std::nullopt,
         "la variable LANTREVO_HOST_CLIENT_AREA no es válida: '1, 2,3,4'"},
        {"plus sign", "400001", nullptr, "+1,2,3,4", std::nullopt,
         "la variable LANTREVO_HOST_CLIENT_AREA no es válida: '+1,2,3,4'"},
        {"trailing comma", "400001", nullptr, "1,2,3,4,", std::nullopt,
         "la variable LANTREVO_HOST_CLIENT_AREA no es válida: '1,2,3,4,'"},
        {"negative width", "400001", nullptr, "1,2,-3,4", std::nullopt,
         "la variable LANTREVO_HOST_CLIENT_AREA no es válida: '1,2,-3,4'"},
        {"beyond int", "400001", nullptr, "1,2,3,99999999999", std::nullopt,
         "la variable LANTREVO_HOST_CLIENT_AREA no es válida: '1,2,3,99999999999'"},
    };
    for (const HandOverCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The status file is passed as null here; StatusFileStandsOnItsOwn checks it apart.
        const WineHandOver handOver = parseWineHandOver(c.window, c.desktop, c.area, nullptr);
        EXPECT_EQ(handOver.error, c.error);
        // ASSERT rather than EXPECT, so that a missing host stops the row before the host is
        // dereferenced below.
        ASSERT_EQ(handOver.host.has_value(), c.host.has_value());
        if (!c.host) continue;
        // Each field is compared on its own, so a failure names the field that differs.
        EXPECT_EQ(handOver.host->x11Window, c.host->x11Window);
        EXPECT_EQ(handOver.host->x11Desktop, c.host->x11Desktop);
        EXPECT_EQ(handOver.host->left, c.host->left);
        EXPECT_EQ(handOver.host->top, c.host->top);
        EXPECT_EQ(handOver.host->width, c.host->width);
        EXPECT_EQ(handOver.host->height, c.host->height);
    }
}

TEST(ParseWineHandOver, StatusFileStandsOnItsOwn) {
    EXPECT_EQ(parseWineHandOver(nullptr, nullptr, nullptr, "/p/drive_c/Lantrevo/Merivane.ini").statusFile,
              "/p/drive_c/Lantrevo/Merivane.ini");
    // The area "1,2" has only two numbers, yet the status file still comes back: a bad host
    // variable does not cost the status file.
    EXPECT_EQ(parseWineHandOver("400001", nullptr, "1,2", "/x/Merivane.ini").statusFile, "/x/Merivane.ini");
    EXPECT_FALSE(parseWineHandOver("400001", nullptr, "1,2,3,4", nullptr).statusFile.has_value());
}

struct ArgumentCase {
    const char* name;
    const char* argument;
    // Given with area as the x11Window and area arguments of parseWineHandOver; the desktop is
    // always null.
    const char* x11Window;  // null: no host variables
    const char* area;
    // The argument the window receives. For example, a Windows handle "1005E" with host window
    // "3a00004" yields "3A00004", the host window in upper-case hex.
    const char* expected;
};

TEST(EmbeddingHandleArgument, TheX11WindowStandsInForAWindowsHandle) {
    // Handles that are not usable ("0", a 0x prefix, more than 32 bits) pass through unchanged. An
    // area with three numbers leaves no host, so the result is "0": host-started but not embedded.
    const ArgumentCase cases[] = {
        {"Windows handle becomes the X11 window", "1005E", "3a00004", "0,0,1,1", "3A00004"},
        {"lower-case handle", "2005a", "c00001", "0,0,1,1", "C00001"},
        {"no hand-over: the handle is an X11 window already", "3a00004", nullptr, nullptr, "3a00004"},
        {"0 stays host-started without a parent", "0", "3a00004", "0,0,1,1", "0"},
        {"a bad handle stays for the window to refuse", "0x1005E", "3a00004", "0,0,1,1", "0x1005E"},
        {"a handle above 32 bits too", "100000000", "3a00004", "0,0,1,1", "100000000"},
        {"unusable hand-over: host-started, unembedded", "1005E", "3a00004", "0,0,1", "0"},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The hand-over is parsed first, so each row tests embeddingHandleArgument against what
        // parseWineHandOver made of its variables, not against a hand-built host.
        const WineHandOver handOver = parseWineHandOver(c.x11Window, nullptr, c.area, nullptr);
        EXPECT_EQ(embeddingHandleArgument(c.argument, handOver), c.expected);
    }
}

}  // namespace
}  // namespace lantrevo

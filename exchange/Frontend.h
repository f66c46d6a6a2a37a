// Everything a run needs from a person or the screen. The window implements
// it with dialogs and the wait cursor, the command line with the terminal,
// and the tests with answers given in advance. The conversions never show a
// dialog or wait for a person themselves.
#pragma once

#include "exchange/ConversionReport.h"

#include <optional>
#include <string>

namespace lantrevo {

class Frontend {
public:
    virtual ~Frontend() = default;

    // The file dialog "Archivo XML": the chosen file, or nothing when the
    // person cancels.
    virtual std::optional<std::string> chooseXmlFile() = 0;
    // A plain message ("No existe archivo"); returns once the person has
    // dismissed it.
    virtual void showMessage(const std::string& text) = 0;
    // The message that ends a completed run ("Proceso finalizado"), offering
    // the run's report when it has something in it; returns once the person
    // has dismissed it.
    virtual void showFinished(const std::string& text, const ConversionReport& report) = 0;
    // The error box.
    virtual void showError(const std::string& text) = 0;
    // A question that the person answers yes or no, before a run does
    // something they may not want. Nothing when the front end does not wait
    // for a person (the command line, a run a host started): the run then
    // goes ahead, and its report says what it did.
    virtual std::optional<bool> ask(const std::string& /*question*/) { return std::nullopt; }
    // The hourglass.
    virtual void setBusy(bool busy) = 0;
};

// An error as the error box shows it: a full stop is added when the text's
// last character sorts after ".", except after a question, which already
// ends its sentence ("¿Ha elegido el documento correcto?").
inline std::string errorBoxText(std::string text) {
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.' && text.back() != '?') text += '.';
    return text;
}

// Shows the hourglass for its lifetime, so no error path leaves it showing.
class BusyCursor {
public:
    explicit BusyCursor(Frontend& frontend) : frontend_(frontend) { frontend_.setBusy(true); }
    ~BusyCursor() { frontend_.setBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    Frontend& frontend_;
};

}  // namespace lantrevo

/*
 * Builds the one-line text of a message with a printer set to leave UTF-8 characters unescaped.
 */
#include "TestMessages.h"

namespace routing::testing {

std::string oneLine(const google::protobuf::Message& message) {
    google::protobuf::TextFormat::Printer printer;
    printer.SetSingleLineMode(true);
    printer.SetUseUtf8StringEscaping(true);
    std::string out;
    printer.PrintToString(message, &out);
    return out;
}

} // namespace routing::testing

/*
 * Turns the short text of a gate, such as "x2" or "/3", into an operation and a value, and writes
 * the label back from them. Parse takes the sign off the front with ReadSign, reads the rest as a
 * whole number and fills its output once every test has passed. Labels use the ASCII spelling, so
 * a gate given as "*2" is labelled "x2".
 */
#include "game/level/GateRule.h"

#include <charconv>

namespace {

// The sign at the start of `text` and its length in bytes; false if none.
bool ReadSign(std::string_view text, GateOperation& op, size_t& length) {
  struct Sign {
    std::string_view text;
    GateOperation op;
  };
  // The escaped entries are the two-byte UTF-8 signs × and ÷, which is why the length is counted
  // in bytes.
  static constexpr Sign kSigns[] = {
      {"+", GateOperation::plus},     {"-", GateOperation::minus},
      {"x", GateOperation::multiply}, {"X", GateOperation::multiply},
      {"*", GateOperation::multiply}, {"\xC3\x97", GateOperation::multiply},
      {"/", GateOperation::divide},   {"\xC3\xB7", GateOperation::divide},
  };
  for (const Sign& s : kSigns)
    if (text.starts_with(s.text)) {
      op = s.op;
      length = s.text.size();
      return true;
    }
  return false;
}

}  // namespace

bool GateRule::Parse(std::string_view text, GateRule& out, std::string& problem) {
  constexpr const char* kForm = "expected +N, -N, xN or /N";
  GateOperation op;
  size_t signLength = 0;
  if (!ReadSign(text, op, signLength)) {
    problem = std::string("\"") + std::string(text) + "\": " + kForm;
    return false;
  }
  const std::string_view digits = text.substr(signLength);
  int value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars takes a leading minus itself, so without the sign test "+-5" would read as plus -5.
  // The end test refuses "x2a".
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || digits[0] == '-' ||
      digits[0] == '+') {
    problem = std::string("\"") + std::string(text) + "\": " + kForm;
    return false;
  }
  // Tested before the range, so that "/0" names the division while "x0" gets the range message.
  if (op == GateOperation::divide && value == 0) {
    problem = std::string("\"") + std::string(text) + "\": divide by 0";
    return false;
  }
  if (value < 1 || value > kMaxValue) {
    problem = std::string("\"") + std::string(text) + "\": the value must be from 1 to " +
              std::to_string(kMaxValue);
    return false;
  }
  out.operation = op;
  out.value = value;
  return true;
}

const char* GateRule::Sign(GateOperation operation) {
  switch (operation) {
    case GateOperation::plus:
      return "+";
    case GateOperation::minus:
      return "-";
    case GateOperation::multiply:
      return "x";
    case GateOperation::divide:
      return "/";
  }
  return "?";
}

std::string GateRule::Label(GateOperation operation, int value) {
  return Sign(operation) + std::to_string(value);
}

bool GateRule::Positive() const {
  return (operation == GateOperation::plus && value > 0) ||
         (operation == GateOperation::multiply && value > 1);
}

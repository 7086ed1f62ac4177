#pragma once
// GateRule: a gate as a level file gives it, its operation and value in one
// text: "+5", "-8", "x2", "/3" ("X", "*" and "×" read as "x"; "÷" as "/").
// The builder writes a gate's value, label and colour from it, so what a gate
// reads is what it does:
//
//   { "distance": 75, "template": "GatePair", "gates": ["+5", "-8"] }
//
// gives the left gate +5 on the gain colour and the right gate -8 on the loss
// colour.
#include <string>
#include <string_view>

#include "game/world/Gate.h"

struct GateRule {
  /// Values above this are a typing slip, not a level.
  static constexpr int kMaxValue = 1000;

  GateOperation operation = GateOperation::plus;
  int value = 0;

  /// Reads "+5" and the like. False with `problem` set ("divide by 0",
  /// "expected +N, -N, xN or /N") when the text is not a usable gate.
  static bool Parse(std::string_view text, GateRule& out, std::string& problem);
  /// What a label shows before the value: "+", "-", "x", "/".
  static const char* Sign(GateOperation operation);
  /// The label of a gate: sign and value ("x2").
  static std::string Label(GateOperation operation, int value);
  std::string Label() const { return Label(operation, value); }
  /// A gain on any count: adding, or multiplying by more than 1. Gains show
  /// the gate's positive colour, everything else its negative one.
  bool Positive() const;
};

/*
 * Checks which MIDI macros ItMacroFilter turns into a filter change. A table pairs each macro with
 * a parameter; the loop copies the codes into an IT_MACRO, calls ItMacroFilter and compares the
 * kind and value it returns.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "formats/it/it_midi_macro.h"

namespace {

constexpr uint16_t z = kItMacroParameter;
constexpr uint16_t end = kItMacroEnd;

TEST(ItMidiMacro, OnlyTheTwoFilterShapesAct) {
  struct Case {
    std::initializer_list<uint16_t> codes;
    int parameter;
    MACRO_FILTER::Kind kind;
    int value;
  };
  // The parameter picks the rule. Parameter 0x40 needs z in fourth place, so a literal 0x10 there
  // gives NONE; 0x80 needs a literal up to 0x7F, so z gives NONE.
  const Case cases[] = {
      // Parametered macros (Z00..Z7F): the parameter is the value.
      {{0xF0, 0xF0, 0x00, z, end}, 0x40, MACRO_FILTER::CUTOFF, 0x40},
      {{0xF0, 0xF0, 0x01, z, end}, 0x7F, MACRO_FILTER::RESONANCE, 0x7F},
      {{0xF0, 0xF0, 0x00, 0x10, end}, 0x40, MACRO_FILTER::NONE, 0},
      // Fixed macros (Z80..ZFF): the fourth code is the value.
      {{0xF0, 0xF0, 0x01, 0x05, end}, 0x85, MACRO_FILTER::RESONANCE, 5},
      {{0xF0, 0xF0, 0x00, 0x7F, end}, 0xFF, MACRO_FILTER::CUTOFF, 0x7F},
      {{0xF0, 0xF0, 0x00, 0x80, end}, 0x80, MACRO_FILTER::NONE, 0},
      {{0xF0, 0xF0, 0x00, z, end}, 0x80, MACRO_FILTER::NONE, 0},
      // Other shapes, and macros ending early.
      {{0xF0, 0xF0, 0x02, z, end}, 0x10, MACRO_FILTER::NONE, 0},
      {{0xF0, 0xF1, 0x00, z, end}, 0x10, MACRO_FILTER::NONE, 0},
      {{0xFA, 0xF0, 0x00, z, end}, 0x10, MACRO_FILTER::NONE, 0},
      {{0xF0, 0xF0, end}, 0x10, MACRO_FILTER::NONE, 0},
      {{0xF0, 0xF0, 0x00, end}, 0x90, MACRO_FILTER::NONE, 0},
      {{end}, 0x10, MACRO_FILTER::NONE, 0},
  };
  for (const Case& c : cases) {
    IT_MACRO macro;
    for (uint16_t& code : macro.codes) code = 0;  // what may follow the end code
    int i = 0;
    for (uint16_t code : c.codes) macro.codes[i++] = code;
    const MACRO_FILTER result = ItMacroFilter(macro, c.parameter);
    // c refers to the table element itself, so the pointer difference is the case's index, counted
    // from 0.
    EXPECT_EQ(result.kind, c.kind) << "case " << (&c - cases);
    EXPECT_EQ(result.value, c.value) << "case " << (&c - cases);
  }
}

}  // namespace

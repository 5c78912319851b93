#include <gtest/gtest.h>

#include "framework/app/dialog.h"

namespace fw::app {
namespace {

using Kind = DialogAnswer::Kind;

struct AnswerCase {
  bool custom_buttons;
  DialogAnswer answer;
  bool accepted;
};

// clang-format off
const AnswerCase answer_cases[] = {
    // Two custom buttons, "Install Update" first.
    {true,  {Kind::Custom, "Install Update"}, true},
    {true,  {Kind::Custom, "Later"},          false},
    {true,  {Kind::Closed, ""},               false},
    {true,  {Kind::Ok, ""},                   true},   // a native OK stands for the first label
    {true,  {Kind::Cancel, ""},               false},  // a native Cancel for the second
    {true,  {Kind::Yes, ""},                  true},
    {true,  {Kind::No, ""},                   false},
    {true,  {Kind::Custom, "Ok"},             false},
    {true,  {Kind::Custom, "install update"}, false},
    // The standard OK button only.
    {false, {Kind::Ok, ""},                   true},
    {false, {Kind::Yes, ""},                  true},
    {false, {Kind::Custom, "Ok"},             true},
    {false, {Kind::Custom, "OK"},             false},
    {false, {Kind::Cancel, ""},               false},
    {false, {Kind::No, ""},                   false},
    {false, {Kind::Closed, ""},               false},
};
// clang-format on

TEST(AcceptRule, OnlyTheFirstLabelYesAndOkAccept) {
  for (const auto& c : answer_cases) {
    MessageDialog dialog{"Title", "Text", MessageDialog::Kind::Info, std::nullopt};
    if (c.custom_buttons)
      dialog.buttons = {"Install Update", "Later"};
    EXPECT_EQ(is_accepted(dialog, c.answer), c.accepted)
        << c.custom_buttons << " " << static_cast<int>(c.answer.kind) << " " << c.answer.label;
  }
}

}  // namespace
}  // namespace fw::app

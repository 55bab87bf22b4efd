/*
 * Checks the prompt that asks for an expression, evaluates it and shows the outcome, and the input
 * box used for asking. The prompt works through a host object that supplies the script values and
 * takes over results to browse, so no real grid is needed. driveModals runs the blocking call,
 * applies one step to each modal window in turn and returns a record of the windows it saw.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <string>
#include <vector>

#include "browser/expression_prompt.h"
#include "tests/support/xbrowse_modal_driver.h"
#include "ui/input_box.h"
#include "values/value_map.h"

namespace ws {
namespace {

using test::clickButton;
using test::driveModals;
using test::pressKey;
using test::SeenWindow;
using test::typeAndEnter;

// One call of the host's browse action, kept so that it can be checked after the prompt has ended.
struct Browsed {
  Value uValue;
  std::string cTitle;
};

class PromptTest : public ::testing::Test {
 protected:
  // Runs the prompt over a grid whose current cell holds 41.
  std::vector<SeenWindow> runPrompt(std::vector<test::Step> aSteps) {
    ExpressionPromptHost host;
    // The first value of the pair reaches the script as oBrw, here an empty map, and the second as
    // oCol.
    host.bScriptValues = [] {
      Value oCol = Value::map();
      oCol.mapRef().assign("Value", Value::integer(41));
      return std::pair(Value::map(), oCol);
    };
    host.bBrowse = [this](const Value& uValue, const std::string& cTitle) {
      aBrowsed.push_back({uValue, cTitle});
    };
    return driveModals([&] { runExpressionPrompt(host); }, std::move(aSteps));
  }

  std::vector<Browsed> aBrowsed;
};

TEST_F(PromptTest, eachOutcomeIsShownAndThePromptRepeatsUntilCancelled) {
  // A text that raises a message box needs a second step to close it. The map needs none, because
  // the host here only records it, and "undefined" raises no box, so in both cases the next window
  // is the prompt again. Escape in the last prompt ends the loop; without it the call would not
  // return.
  const auto aSeen = runPrompt({
      typeAndEnter("  oCol.Value + 1  "),
      pressKey(Qt::Key_Return),  // result box
      typeAndEnter("1 +"),
      pressKey(Qt::Key_Return),  // does not compile
      typeAndEnter("nosuch.member"),
      pressKey(Qt::Key_Return),  // fails
      typeAndEnter("new Date(2024, 0, 31, 10, 30)"),
      pressKey(Qt::Key_Return),       // a timestamp goes as its text
      typeAndEnter("({a: [1, 2]})"),  // browsed
      typeAndEnter("undefined"),      // not shown
      pressKey(Qt::Key_Escape),
  });
  // Class, title and text of each window in order. A result box has the trimmed expression as its
  // title, and the number 42 is padded on the left to 10 characters.
  const std::vector<std::tuple<QString, QString, QString>> expected = {
      {"QDialog", "Enter", ""},
      {"QMessageBox", "oCol.Value + 1", "        42"},
      {"QDialog", "Enter", ""},
      {"QMessageBox", "Alert", "Invalid Expression\r\n1 +"},
      {"QDialog", "Enter", ""},
      {"QMessageBox", "Alert", "Failed to Execute\r\nnosuch.member"},
      {"QDialog", "Enter", ""},
      {"QMessageBox", "new Date(2024, 0, 31, 10, 30)", "01/31/24 10:30:00.000"},
      {"QDialog", "Enter", ""},
      {"QDialog", "Enter", ""},
      {"QDialog", "Enter", ""},
  };
  // Stops the test here if the counts differ, since the loop would otherwise read past the end of
  // the shorter list.
  ASSERT_EQ(aSeen.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(aSeen[i].cClass, std::get<0>(expected[i])) << i;
    EXPECT_EQ(aSeen[i].cTitle, std::get<1>(expected[i])) << i;
    EXPECT_EQ(aSeen[i].cText, std::get<2>(expected[i])) << i;
  }
  // Only the map went to the host; the number and the timestamp were shown in message boxes.
  ASSERT_EQ(aBrowsed.size(), 1u);
  EXPECT_EQ(aBrowsed[0].cTitle, "({a: [1, 2]})");
  ASSERT_TRUE(aBrowsed[0].uValue.isMap());
  EXPECT_EQ(*aBrowsed[0].uValue.mapRef().find("a"),
            Value::array({Value::integer(1), Value::integer(2)}));
}

TEST_F(PromptTest, blankTextOrTheCancelButtonEndsThePrompt) {
  // One window in all means that blank text is not reported as an invalid expression and the
  // prompt does not come back.
  EXPECT_EQ(runPrompt({typeAndEnter("    ")}).size(), 1u);
  EXPECT_EQ(runPrompt({clickButton("&Cancel")}).size(), 1u);
  EXPECT_TRUE(aBrowsed.empty());
}

TEST(InputBox, showsTitlePromptAndButtons_andGivesTheTextOnOk) {
  std::optional<std::string> cResult;
  QStringList aButtons;
  QString cPrompt;
  int nMaxLength = 0;
  // The step looks at the box while inputBox is still waiting, and finishes by typing and pressing
  // Enter, which lets the call return. The findings are kept in locals and compared afterwards.
  driveModals([&] { cResult = inputBox(nullptr, "Enter", "EXPRESSION", 200); }, {[&](QWidget& box) {
                for (auto* pButton : box.findChildren<QAbstractButton*>())
                  aButtons << pButton->text();
                for (auto* pLabel : box.findChildren<QLabel*>())
                  cPrompt += pLabel->text();
                nMaxLength = box.findChild<QLineEdit*>("field")->maxLength();
                typeAndEnter(QString::fromUtf8("caf\u00e9"))(box);
              }});
  // Sorting makes the comparison independent of the order in which the box created its buttons.
  aButtons.sort();
  EXPECT_EQ(aButtons, QStringList({"&Cancel", "&Ok"}));
  EXPECT_EQ(cPrompt, "EXPRESSION");
  EXPECT_EQ(nMaxLength, 200);
  EXPECT_EQ(cResult, std::optional<std::string>("caf\xC3\xA9"));
}

}  // namespace
}  // namespace ws

/*
 * Runs message box calls through watchBox, which acts on the open QMessageBox and fills a SeenBox
 * with what it showed, then checks that record and the returned Value against expected ones. A box
 * holds its caller until it closes, so the key, click or forced end has to come from the action
 * handed to watchBox, not from code after the call. The cases depend on state of the whole
 * process, the modal loop flag and the active window, so a box or window left behind by one would
 * change what the next ones see.
 */
#include "ui/message_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <ostream>
#include <set>

#include "message_box_watch.h"
#include "platform/message_box.h"
#include "runtime/process_state.h"

// Lets failing expectations print texts readably.
static void PrintTo(const QString& cText, std::ostream* pOut) {
  *pOut << '"' << cText.toStdString() << '"';
}

namespace ws {
namespace {

using test::SeenBox;
using test::watchBox;
using Open = std::function<Value()>;

// Takes raw bytes in no stated encoding, so a case can pass a lone ANSI byte as easily as UTF-8.
Value text(const char* cBytes) {
  return Value::string(cBytes);
}

// Expected texts are decoded explicitly, so they don't depend on the conversion under test.
QString fromUtf8(const char* cUtf8) {
  return QString::fromUtf8(cUtf8);
}

// MSGYESNO and MSGNOYES show the same caption, icon and buttons and differ only in the default:
// the same Return key gives true for the first and false for the second.
TEST(MessageBox, eachMemberShowsItsCaptionIconAndButtons_andEnterTakesTheDefault) {
  struct Case {
    const char* member;
    Open open;
    const char* caption;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    Value result;
  };
  const auto yesNo = QMessageBox::Yes | QMessageBox::No;
  const Case cases[] = {
      {"MSGINFO", [] { return MSGINFO({text("hello")}); }, "Information", QMessageBox::Information,
       QMessageBox::Ok, QMessageBox::Ok, Value()},
      {"MSGALERT", [] { return MSGALERT({text("hello")}); }, "Alert", QMessageBox::Warning,
       QMessageBox::Ok, QMessageBox::Ok, Value()},
      {"MSGSTOP", [] { return MSGSTOP({text("hello")}); }, "Stop", QMessageBox::Critical,
       QMessageBox::Ok, QMessageBox::Ok, Value()},
      {"MSGYESNO", [] { return MSGYESNO({text("hello")}); }, "Select an option",
       QMessageBox::Question, yesNo, QMessageBox::Yes, Value::logical(true)},
      {"MSGNOYES", [] { return MSGNOYES({text("hello")}); }, "Select an option",
       QMessageBox::Question, yesNo, QMessageBox::No, Value::logical(false)},
  };
  for (const auto& c : cases) {
    SeenBox seen;
    const Value result = watchBox(c.open, test::pressKey(Qt::Key_Return), seen);
    // Stops here when no box appeared, since the other fields of the record would then say nothing
    // about a box.
    ASSERT_TRUE(seen.lSeen) << c.member;
    EXPECT_EQ(seen.cCaption, c.caption) << c.member;
    EXPECT_EQ(seen.cText, "hello") << c.member;
    EXPECT_EQ(seen.nTextFormat, Qt::PlainText) << c.member << ": markup is shown as written";
    EXPECT_EQ(seen.nIcon, c.icon) << c.member;
    EXPECT_EQ(seen.nButtons, c.buttons) << c.member;
    EXPECT_EQ(seen.nDefault, c.defaultButton) << c.member;
    EXPECT_TRUE(seen.lLoopFlag) << c.member << ": the box runs in the program's modal loop";
    EXPECT_EQ(result, c.result) << c.member;
    // The loop flag was set while the box was open and has to be clear again after the call
    // returns.
    EXPECT_FALSE(LWRUNNING()) << c.member;
  }
}

TEST(MessageBox, clickedButtonGivesTheAnswer) {
  struct Case {
    const char* call;
    Open open;
    QMessageBox::StandardButton button;
    bool yes;
  };
  // Each function is answered once with its default button and once with the other, so a result
  // that merely echoed the default would fail two of the four cases.
  const Case cases[] = {
      {"MSGYESNO, No", [] { return MSGYESNO({text("Go?")}); }, QMessageBox::No, false},
      {"MSGYESNO, Yes", [] { return MSGYESNO({text("Go?")}); }, QMessageBox::Yes, true},
      {"MSGNOYES, Yes", [] { return MSGNOYES({text("Go?")}); }, QMessageBox::Yes, true},
      {"MSGNOYES, No", [] { return MSGNOYES({text("Go?")}); }, QMessageBox::No, false},
  };
  for (const auto& c : cases) {
    SeenBox seen;
    const Value result = watchBox(c.open, test::clickButton(c.button), seen);
    ASSERT_TRUE(seen.lSeen) << c.call;
    EXPECT_EQ(result, Value::logical(c.yes)) << c.call;
  }
}

TEST(MessageBox, escDoesNotAnswerAYesNoBox_andStillClosesAnOkBox) {
  // Every lambda has a type of its own; wrapping them in Open gives the braced list the single
  // element type that the loop needs.
  for (const Open& open : {Open([] { return MSGYESNO({text("Go?")}); }),
                           Open([] { return MSGNOYES({text("Go?")}); })}) {
    SeenBox seen;
    bool lOpenAfterEsc = false;
    const Value result = watchBox(
        open,
        [&](QMessageBox& box) {
          // The key goes first and pending events are processed before visibility is read, so a
          // close set off by Esc would show up. The click on Yes then ends the box, which would
          // otherwise keep the call waiting. For MSGNOYES the true result can come only from that
          // click, as its default is No.
          test::pressKey(Qt::Key_Escape)(box);
          QApplication::processEvents();
          lOpenAfterEsc = box.isVisible();
          test::clickButton(QMessageBox::Yes)(box);
        },
        seen);
    EXPECT_TRUE(lOpenAfterEsc);
    EXPECT_EQ(result, Value::logical(true)) << "the box waited for the button";
  }
  SeenBox seen;
  EXPECT_EQ(watchBox([] { return MSGINFO({text("Done")}); }, test::pressKey(Qt::Key_Escape), seen),
            Value());
  EXPECT_TRUE(seen.lSeen);
}

// An end without a button is not the default answer: MSGYESNO gives false here although its
// default is Yes. A box with only OK gives nil, as it does when answered.
TEST(MessageBox, boxEndedWithoutAButtonGivesFalseOrNil) {
  const std::pair<Open, Value> cases[] = {
      {[] { return MSGYESNO({text("Go?")}); }, Value::logical(false)},
      {[] { return MSGNOYES({text("Go?")}); }, Value::logical(false)},
      {[] { return MSGINFO({text("Done")}); }, Value()},
  };
  for (const auto& [open, expected] : cases) {
    SeenBox seen;
    EXPECT_EQ(watchBox(open, test::endWithoutAnswer(), seen), expected);
    EXPECT_TRUE(seen.lSeen);
  }
}

TEST(MessageBox, argumentCountDecidesWhatIsTextAndWhatIsCaption) {
  struct Case {
    const char* call;
    Open open;
    QString text;
    QString caption;
  };
  // One argument is the text and two are text and caption; with three, the second is no longer
  // used and the standard caption returns. A nil caption still counts as an argument and shows as
  // "nil". Values that aren't strings are converted first: 42 becomes eight spaces and two digits,
  // ten characters wide.
  const Case cases[] = {
      {"no arguments", [] { return MSGINFO(); }, "", "Information"},
      {"text", [] { return MSGINFO({text("Saved")}); }, "Saved", "Information"},
      {"text, caption",
       [] {
         return MSGALERT({text("Saved"), text("Files")});
       },
       "Saved", "Files"},
      {"text, nil",
       [] {
         return MSGINFO({text("Saved"), Value()});
       },
       "Saved", "nil"},
      {"three arguments",
       [] {
         return MSGINFO({text("Saved"), text("Files"), text("x")});
       },
       "Saved", "Information"},
      {"logical text", [] { return MSGINFO({Value::logical(true)}); }, ".T.", "Information"},
      {"number text, caption",
       [] {
         return MSGSTOP({Value::integer(42), text("Count")});
       },
       "        42", "Count"},
      {"markup shown as written",
       [] {
         return MSGINFO({text("<b>a & b</b>"), text("Save [*]")});
       },
       "<b>a & b</b>", "Save [*]"},
  };
  for (const auto& c : cases) {
    SeenBox seen;
    watchBox(c.open, test::pressKey(Qt::Key_Escape), seen);
    ASSERT_TRUE(seen.lSeen) << c.call;
    EXPECT_EQ(seen.cText, c.text) << c.call;
    EXPECT_EQ(seen.cCaption, c.caption) << c.call;
  }
}

TEST(MessageBox, textAndCaptionAreUtf8WhenWellFormedAndAnsiOtherwise) {
  // A lone F3 opens a UTF-8 sequence that never continues, so it is read as ANSI and gives ó, the
  // same letter that the valid pair C3 B3 gives. In the last case 80 cannot start a sequence and
  // C3 has nothing after it, so the whole string is ANSI: 80 is € and C3 is Ã.
  const std::pair<const char*, QString> cases[] = {
      {"\xF3", fromUtf8("ó")},
      {"\xC3\xB3", fromUtf8("ó")},
      {"No Se Pudo Comprobar La Conexi\xC3\xB3n a Internet",
       fromUtf8("No Se Pudo Comprobar La Conexión a Internet")},
      {"Conexi\xF3n", fromUtf8("Conexión")},
      {"\x80 y \xC3", fromUtf8("€ y Ã")},
  };
  for (const auto& [bytes, shown] : cases) {
    SeenBox seen;
    watchBox(
        [&] {
          return MSGINFO({text(bytes), text(bytes)});
        },
        test::pressKey(Qt::Key_Return), seen);
    ASSERT_TRUE(seen.lSeen);
    EXPECT_EQ(seen.cText, shown);
    EXPECT_EQ(seen.cCaption, shown);
  }
}

TEST(MessageBox, withoutAnActiveWindowTheBoxStandsAlone) {
  // A precondition: a window left active by an earlier test would become the box's parent.
  ASSERT_EQ(QApplication::activeWindow(), nullptr);
  SeenBox seen;
  watchBox([] { return MSGINFO({text("alone")}); }, test::pressKey(Qt::Key_Return), seen);
  ASSERT_TRUE(seen.lSeen);
  EXPECT_EQ(seen.pParent, nullptr);
}

TEST(MessageBox, activeWindowOwnsTheBox) {
  QDialog owner;
  owner.setWindowTitle("owner");
  owner.show();
  owner.activateWindow();
  // Activation arrives through the event loop, so the box may be opened only once the window is
  // really active; before that it would find no owner.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
  SeenBox seen;
  const Value result =
      watchBox([] { return MSGYESNO({text("owned")}); }, test::pressKey(Qt::Key_Return), seen);
  ASSERT_TRUE(seen.lSeen);
  EXPECT_EQ(seen.pParent, &owner);
  EXPECT_EQ(seen.nModality, Qt::WindowModal);
  EXPECT_EQ(result, Value::logical(true));
}

TEST(MessageBox, eachIconPaintsItsOwnPixels) {
  // MSGNOYES is left out because it shows the same question icon as MSGYESNO and would add no
  // fifth picture.
  const Open opens[] = {
      [] { return MSGINFO({text("x")}); },
      [] { return MSGALERT({text("x")}); },
      [] { return MSGSTOP({text("x")}); },
      [] { return MSGYESNO({text("x")}); },
  };
  // Equal pixel lists collapse into one entry, so a final size of four proves that no two icons
  // look alike.
  std::set<std::vector<QRgb>> icons;
  for (const auto& open : opens) {
    SeenBox seen;
    watchBox(open, test::pressKey(Qt::Key_Return), seen);
    ASSERT_TRUE(seen.lSeen);
    // QImage::copy takes the whole image when given a null rectangle, which would compare entire
    // boxes instead of icons.
    ASSERT_FALSE(seen.iconRect.isEmpty());
    const QImage icon = seen.image.copy(seen.iconRect).convertToFormat(QImage::Format_ARGB32);
    std::vector<QRgb> pixels;
    for (int y = 0; y < icon.height(); ++y)
      for (int x = 0; x < icon.width(); ++x)
        pixels.push_back(icon.pixel(x, y));
    // Counted before the pixels are moved into the set below. More than two colours are required,
    // so one flat shape on a plain background does not pass.
    const std::set<QRgb> colours(pixels.begin(), pixels.end());
    EXPECT_GT(colours.size(), 2u) << "the icon area is not just background";
    icons.insert(std::move(pixels));
  }
  EXPECT_EQ(icons.size(), 4u);
}

// A style that can't be shown returns 0, and no box with a different set of buttons or icon takes
// its place.
TEST(MessageBox, styleWithoutAStandInFailsWithoutShowingABox) {
  const unsigned styles[] = {0x3 /* yes, no, cancel */, 0x50 /* unknown icon */};
  for (const unsigned nStyle : styles) {
    SeenBox seen;
    const Value result =
        watchBox([&] { return Value::integer(messageBoxEx(nullptr, u"text", u"caption", nStyle)); },
                 test::pressKey(Qt::Key_Return), seen);
    EXPECT_FALSE(seen.lSeen) << nStyle;
    EXPECT_EQ(result, Value::integer(0)) << nStyle;
  }
}

}  // namespace
}  // namespace ws

namespace ws {
namespace {

// A window manager draws the caption in a bold title font beside its own
// buttons; a box narrower than that shows the caption cut.
TEST(MessageBox, theBoxIsAtLeastAsWideAsItsCaption) {
  struct Case {
    std::function<Value()> open;
  };
  // Both texts are short, the second much shorter than its caption, so the width has to come from
  // the caption and not from the message.
  const Case cases[] = {
      {[] { return MSGNOYES({Value::string("Delete Record?")}); }},
      {[] {
        return MSGINFO(
            {Value::string("ok"),
             Value::string("Comprobaci\xC3\xB3n de la conexi\xC3\xB3n con el servicio")});
      }},
  };
  // A copy of the application font, so making it bold leaves the boxes' own font alone.
  QFont bold = QApplication::font();
  bold.setBold(true);
  for (const Case& c : cases) {
    test::SeenBox seen;
    watchBox(c.open, test::pressKey(Qt::Key_Return), seen);
    ASSERT_TRUE(seen.lSeen);
    // The margin is added to the caption's width in bold: a caption 300 pixels wide needs a box of
    // at least 396.
    EXPECT_GE(seen.image.width(), QFontMetrics(bold).horizontalAdvance(seen.cCaption) + 96)
        << seen.cCaption.toStdString();
  }
}

}  // namespace
}  // namespace ws

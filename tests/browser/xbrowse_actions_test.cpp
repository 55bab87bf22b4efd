/*
 * Drives the browser window's buttons, keys and cells as a user would and checks what happens to
 * the data, the windows and the files. Each test hands driveModals a call that opens the browser
 * and a list of steps; the steps act in turn on the windows that come up, and the returned list of
 * windows seen tells which dialogs appeared and in what order. A browser window that comes back
 * after a dialog closes is listed again and takes a step of its own. The export test also replaces
 * the process environment, so that its files land in a folder it owns.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <tuple>

#include "browser/xbrowse.h"
#include "grid/txbrowse.h"
#include "tests/support/xbrowse_window_fixture.h"
#include "values/value_map.h"

namespace ws {
namespace {

using namespace test;

// The step keeps the pointer and not a copy of the name, so cName must outlive it; string literals
// do.
Step clickTool(const char* cName) {
  return [cName](QWidget& window) { QTest::mouseClick(buttonOf(window, cName), Qt::LeftButton); };
}

// The flag starts as true and one writable field turns it false. An editor without fields would
// leave it true, so callers need to check the returned texts as well.
std::vector<std::string> fieldTexts(QWidget& editor, bool& lAllReadOnly) {
  std::vector<std::string> aTexts;
  lAllReadOnly = true;
  for (auto* pEdit : editor.findChildren<QLineEdit*>()) {
    aTexts.push_back(pEdit->text().toStdString());
    lAllReadOnly = lAllReadOnly && pEdit->isReadOnly();
  }
  return aTexts;
}

// The question comes up for a map too, but answering Yes leaves both of its rows. Of the arrays,
// [1, 2, 3] drops to two rows after Yes and keeps three when Enter takes the default.
TEST(XBrowseActions, deleteAsksDeleteRecord_andOnlyAnArrayGridLosesTheRow) {
  struct Case {
    const char* cData;
    Step answer;
    std::size_t nRowsAfter;
  };
  const Case cases[] = {
      {R"({"a": 1, "b": 2})", clickButton("&Yes"), 2},  // the map layout cannot delete
      {"[1, 2, 3]", clickButton("&Yes"), 2},
      {"[1, 2, 3]", pressKey(Qt::Key_Return), 3},  // No is the default
  };
  for (const Case& c : cases) {
    WindowState after;
    const Value uData = json(c.cData);
    const auto aSeen = driveModals([&] { XBROWSE(uData, std::string("delete")); },
                                   {clickTool("Delete"), c.answer, look(after)});
    // The three windows are the browser, the question and the browser again.
    ASSERT_EQ(aSeen.size(), 3u) << c.cData;
    EXPECT_EQ(aSeen[1].cText, "Delete Record?");
    EXPECT_EQ(after.aRows.size(), c.nRowsAfter) << c.cData;
    EXPECT_TRUE(after.lGridFocused);
  }
}

TEST(XBrowseActions, doubleClickOnAPlainCellOpensTheRecordEditor_readOnlyForAMap) {
  std::vector<std::string> aTexts;
  bool lReadOnly = false;
  const Value hData = json(R"({"name": "Acme", "total": 12})");
  const auto aSeen = driveModals([&] { XBROWSE(hData, std::string("SIN CURL [*]")); },
                                 {doubleClickCell(2, 2),
                                  [&](QWidget& editor) {
                                    // The fields are read before Save is clicked, because that
                                    // click closes the editor.
                                    aTexts = fieldTexts(editor, lReadOnly);
                                    clickButton("&Save")(editor);
                                  },
                                  pressKey(Qt::Key_Escape)});
  ASSERT_EQ(aSeen.size(), 3u);
  EXPECT_EQ(aSeen[1].cTitle, "SIN CURL [*]");
  // Row 2 of the map layout is the pair total and 12, and the editor shows the key and the value
  // as two fields.
  EXPECT_EQ(aTexts, (std::vector<std::string>{"total", "12"}));
  EXPECT_TRUE(lReadOnly);
  EXPECT_EQ(hData, json(R"({"name": "Acme", "total": 12})")) << "saving changed nothing";
}

TEST(XBrowseActions, withEditCellsTheEditorStoresTypedValues_andRefusesTextThatDoesNotFit) {
  const Value aData = json(R"([[1, "x"], [2, "y"]])");
  auto setFields = [](const char* cFirst, const char* cSecond) {
    return [cFirst, cSecond](QWidget& editor) {
      // The fields are addressed by position, which relies on findChildren giving them in column
      // order: 0 is the number, 1 the text.
      auto aEdits = editor.findChildren<QLineEdit*>();
      aEdits[0]->setText(cFirst);
      aEdits[1]->setText(cSecond);
      clickButton("&Save")(editor);
    };
  };
  const auto aSeen =
      driveModals([&] { XBROWSE(aData, std::string("edit"), false, {}, Value(), {}, true, true); },
                  {clickTool("Edit"), setFields("seven", "changed"),
                   pressKey(Qt::Key_Return),  // the alert; the editor stays open
                   setFields("7", "changed"), pressKey(Qt::Key_Escape)});
  std::vector<QString> aTitles;
  for (const auto& seen : aSeen)
    aTitles.push_back(seen.cTitle);
  // The second "edit" is the editor and the fourth is the same editor after the alert, still open
  // for another try; the last is the browser. "seven" is refused since that cell holds a number,
  // while "7" is accepted.
  EXPECT_EQ(aTitles, (std::vector<QString>{"edit", "edit", "Alert", "edit", "edit"}));
  // The change shows in aData itself, so the browser works on the caller's array. The 7 expected
  // here is a number, not the text that was typed.
  EXPECT_EQ(aData, json(R"([[7, "changed"], [2, "y"]])"));
}

TEST(XBrowseActions, addAppendsTheNewRowToAnEditableArray) {
  const Value aData = json(R"([{"id": 1, "name": "a"}])");
  driveModals([&] { XBROWSE(aData, std::string("add"), false, {}, Value(), {}, true, true); },
              {clickTool("Add"),
               [](QWidget& editor) {
                 auto aEdits = editor.findChildren<QLineEdit*>();
                 aEdits[0]->setText("2");
                 aEdits[1]->setText("b");
                 clickButton("&Save")(editor);
               },
               pressKey(Qt::Key_Escape)});
  // Stops the test before items()[1] is read from an array that got no second row.
  ASSERT_EQ(aData.items().size(), 2u);
  // The id is expected as the text "2" although the row above holds the number 1: a new row takes
  // its keys from the existing one, but not its value types.
  EXPECT_EQ(aData.items()[1], json(R"({"id": "2", "name": "b"})"))
      << "a blank new field takes text";
}

TEST(XBrowseActions, printPreviewsEveryRowTitledWithTheWindow_andDoesNothingWithoutRows) {
  Value hData = Value::map();
  // 300 rows are meant to overflow one page, so that a count above 1 shows the preview covers more
  // than the rows on screen.
  for (int i = 0; i < 300; ++i)
    hData.mapRef().assign("k" + std::to_string(i), Value::integer(i));
  int nPages = 0;
  // "[*]" is text of the title, not Qt's modified mark.
  const auto aSeen = driveModals([&] { XBROWSE(hData, std::string("report [*]")); },
                                 {clickTool("Print"),
                                  [&](QWidget& preview) {
                                    // Lets pending events run first, so that the preview can build
                                    // its pages before they are counted.
                                    QApplication::processEvents();
                                    nPages = preview.findChild<QPrintPreviewWidget*>()->pageCount();
                                    // The cast is unchecked and relies on this step getting the
                                    // preview dialog; the class name is compared afterwards.
                                    static_cast<QDialog&>(preview).reject();
                                  },
                                  pressKey(Qt::Key_Escape)});
  ASSERT_EQ(aSeen.size(), 3u);
  EXPECT_EQ(aSeen[0].cTitle, "report [*]");
  EXPECT_EQ(aSeen[1].cClass, "QPrintPreviewDialog");
  EXPECT_EQ(aSeen[1].cTitle, "report [*]");
  EXPECT_GT(nPages, 1);

  // One step does both actions here: with no rows Print opens no dialog, so the grid is still
  // there to take Esc and a single window is seen.
  const auto aEmpty =
      driveModals([] { XBROWSE(Value::map(), std::string("empty")); }, {[](QWidget& window) {
                    QTest::mouseClick(buttonOf(window, "Print"), Qt::LeftButton);
                    QTest::keyClick(&gridOf(window), Qt::Key_Escape);
                  }});
  EXPECT_EQ(aEmpty.size(), 1u);
}

// A desktop with no program for workbooks: home, documents and the opener's
// search folders are empty folders of the test's own. Set for one test.
class DesktopWithoutSpreadsheet {
 public:
  // Every variable is saved before the first one is changed. The tmp folder is created before
  // TMPDIR points to it, since programs expect that folder to exist.
  DesktopWithoutSpreadsheet() {
    for (const char* cName : kNames)
      aSaved.emplace_back(cName, qgetenv(cName), qEnvironmentVariableIsSet(cName));
    qputenv("HOME", home.path().toUtf8());
    QDir(home.path()).mkpath("tmp");
    qputenv("TMPDIR", temp().toUtf8());
    for (const char* cName :
         {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
      qputenv(cName, home.path().toUtf8());
    for (const char* cName : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "BROWSER", "DISPLAY",
                              "WAYLAND_DISPLAY", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
      qunsetenv(cName);
  }
  // Runs before the members are destroyed, so the environment is back in place by the time the
  // home folder is deleted. lSet tells a variable that was set but empty from one that was not
  // set, which qgetenv alone cannot.
  ~DesktopWithoutSpreadsheet() {
    for (const auto& [cName, cValue, lSet] : aSaved)
      lSet ? qputenv(cName, cValue) : qunsetenv(cName);
  }
  // Where Qt looks for documents when HOME is this folder and no user-dirs file says otherwise.
  // The constructor does not create it, so the export has to.
  QString documents() const { return home.filePath("Documents"); }
  // The temporary folder while the test runs, a folder of its own.
  QString temp() const { return home.filePath("tmp"); }

 private:
  // Must name each variable the constructor sets or unsets; one left out would keep its changed
  // value for the tests that follow.
  static constexpr const char* kNames[] = {"HOME",
                                           "TMPDIR",
                                           "XDG_CONFIG_HOME",
                                           "XDG_CONFIG_DIRS",
                                           "XDG_DATA_HOME",
                                           "XDG_DATA_DIRS",
                                           "XDG_CURRENT_DESKTOP",
                                           "DESKTOP_SESSION",
                                           "BROWSER",
                                           "DISPLAY",
                                           "WAYLAND_DISPLAY",
                                           "KDE_FULL_SESSION",
                                           "GNOME_DESKTOP_SESSION_ID"};
  // Created before the constructor's body runs, so its own place still comes from the original
  // temporary folder.
  QTemporaryDir home;
  std::vector<std::tuple<const char*, QByteArray, bool>> aSaved;
};

TEST(XBrowseActions, excelSavesTheWorkbookInDocuments_saysWhere_andSaysWhenNothingOpenedIt) {
  DesktopWithoutSpreadsheet desktop;
  const QString cFirst = desktop.documents() + "/SIN CURL.xlsx";
  const QString cSecond = desktop.documents() + "/SIN CURL (2).xlsx";
  // The opener ends on its own time, so each window that comes is answered
  // by what it is: boxes with Enter, the browser with the next export, and
  // with Esc once both notices have come.
  int nExports = 0;
  int nNotices = 0;
  // The state lives in the two counters and not in the position of a step, so the same function
  // can answer the windows in whatever order they come.
  const Step respond = [&](QWidget& window) {
    if (auto* pBox = qobject_cast<QMessageBox*>(&window)) {
      if (pBox->text().startsWith("No program")) ++nNotices;
      pressKey(Qt::Key_Return)(window);
    } else if (nExports < 2) {
      // Counted before the click, because the click can bring up a box and so run this step again
      // before it returns.
      ++nExports;
      clickTool("Excel")(window);
    } else if (nNotices == 2) {
      QTest::keyClick(&gridOf(window), Qt::Key_Escape);
    }
  };
  // Twelve copies of the one step leave room for a varying number of windows, as the notices may
  // come between or after the exports.
  const auto aSeen = driveModals(
      [] { XBROWSE(json(R"({"a": "=cmd|' /C calc'!A0", "b": 12.50})"), std::string("SIN CURL")); },
      std::vector<Step>(12, respond));
  QStringList aInfos;
  QStringList aNotices;
  for (const SeenWindow& seen : aSeen) {
    if (seen.cTitle == "Information") aInfos << seen.cText;
    if (seen.cTitle == "Alert") aNotices << seen.cText;
  }
  // The order is fixed here, because the exports follow one another. The second file gets " (2)"
  // since the first name is already taken.
  EXPECT_EQ(aInfos, QStringList({"The workbook was saved as \"" + cFirst + "\".",
                                 "The workbook was saved as \"" + cSecond + "\"."}));
  ASSERT_EQ(aNotices.size(), 2);
  // Notices can arrive in either order, so each is looked up by its text. The closing quote after
  // the file name keeps one path from matching the other.
  for (const QString& cFile : {cFirst, cSecond})
    EXPECT_TRUE(
        aNotices.filter("No program opened the workbook. It was saved as \"" + cFile + "\".")
            .size() == 1)
        << aNotices.join(" | ").toStdString();
  EXPECT_TRUE(QFileInfo::exists(cFirst));
  EXPECT_TRUE(QFileInfo::exists(cSecond));
  EXPECT_EQ(QDir(desktop.temp()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList())
      << "nothing is left in the temporary folder";

  const auto aEmpty =
      driveModals([] { XBROWSE(Value::map(), std::string("empty")); }, {[](QWidget& window) {
                    QTest::mouseClick(buttonOf(window, "Excel"), Qt::LeftButton);
                    QTest::keyClick(&gridOf(window), Qt::Key_Escape);
                  }});
  EXPECT_EQ(aEmpty.size(), 1u) << "no rows: nothing is exported";
  EXPECT_FALSE(QFileInfo::exists(desktop.documents() + "/empty.xlsx"));
}

TEST(XBrowseActions, selectRunsTheHookWithTheGridAndColumn_thenCloses) {
  struct Case {
    const char* cHow;
    Step step;
  };
  // Three ways to choose the same cell; each has to run the hook once the current column is Value.
  const Case cases[] = {
      {"button", clickTool("Select")},
      {"Enter", pressKey(Qt::Key_Return)},
      {"double click", doubleClickCell(1, 2)},
  };
  for (const Case& c : cases) {
    std::string cSelected;
    const auto aSeen = driveModals(
        [&] {
          XBROWSE(json(R"({"a": 1})"), std::string("pick"), false, {}, Value(),
                  [&](TXBrowse& oBrw, TXBrwColumn* oCol) {
                    // The result is copied into a string during the call, as the grid and column
                    // belong to a window that is about to close. For {"a": 1} it reads
                    // "Value=1@1": header, cell text, then the row position, which counts from 1.
                    cSelected =
                        oCol->cHeader + "=" + oCol->StrData() + "@" + std::to_string(oBrw.nArrayAt);
                  });
        },
        {[&](QWidget& window) {
          // Moves from the key column to Value, so that the button and Enter, which name no cell,
          // act on the same column as the double click.
          brwOf(window).GoRight();
          c.step(window);
        }});
    EXPECT_EQ(aSeen.size(), 1u) << c.cHow << ": the window closed";
    EXPECT_EQ(cSelected, "Value=1@1") << c.cHow;
  }
}

}  // namespace
}  // namespace ws

/*
 * Works the grid window that XBROWSE opens as a user would, with clicks and keys, and checks what
 * happens to the data, the dialogs and the desktop. XBROWSE blocks while its window is open, so
 * each test gives driveModals the call together with a list of steps, one for each modal window in
 * the order they come to the front. The returned list describes those windows, so a grid that
 * comes back after a dialog appears in it again. Steps write into locals of the test, which are
 * read once driveModals has returned.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QUrl>

#include "core/value_map.h"
#include "ui/txbrowse.h"
#include "ui/xbrowse.h"
#include "xbrowse_window_fixture.h"

namespace ws {
namespace {

using namespace test;

// The step keeps the pointer, not a copy of the name, so pass a string literal or something that
// outlives the step.
Step clickTool(const char* cName) {
  return [cName](QWidget& window) { QTest::mouseClick(buttonOf(window, cName), Qt::LeftButton); };
}

std::vector<std::string> fieldTexts(QWidget& editor, bool& lAllReadOnly) {
  std::vector<std::string> aTexts;
  // Stays true for an editor without any line edit, so the flag means something only together with
  // the texts returned.
  lAllReadOnly = true;
  for (auto* pEdit : editor.findChildren<QLineEdit*>()) {
    aTexts.push_back(pEdit->text().toStdString());
    lAllReadOnly = lAllReadOnly && pEdit->isReadOnly();
  }
  return aTexts;
}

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
    // The windows seen are the grid, the question and the grid again, which is where the last step
    // records the rows left and the focus.
    const auto aSeen = driveModals([&] { XBROWSE(uData, std::string("delete")); },
                                   {clickTool("Delete"), c.answer, look(after)});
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
  // Row 2, column 2 is the value of "total", so the editor must show that key and 12, not the
  // first entry.
  const auto aSeen = driveModals([&] { XBROWSE(hData, std::string("SIN CURL")); },
                                 {doubleClickCell(2, 2),
                                  [&](QWidget& editor) {
                                    aTexts = fieldTexts(editor, lReadOnly);
                                    // Save is pressed although the fields are read-only, to show
                                    // that even then the map stays as it was.
                                    clickButton("&Save")(editor);
                                  },
                                  pressKey(Qt::Key_Escape)});
  ASSERT_EQ(aSeen.size(), 3u);
  EXPECT_EQ(aSeen[1].cTitle, "SIN CURL");
  EXPECT_EQ(aTexts, (std::vector<std::string>{"total", "12"}));
  EXPECT_TRUE(lReadOnly);
  EXPECT_EQ(hData, json(R"({"name": "Acme", "total": 12})")) << "saving changed nothing";
}

TEST(XBrowseActions, withEditCellsTheEditorStoresTypedValues_andRefusesTextThatDoesNotFit) {
  const Value aData = json(R"([[1, "x"], [2, "y"]])");
  auto setFields = [](const char* cFirst, const char* cSecond) {
    return [cFirst, cSecond](QWidget& editor) {
      // Fields are reached by position, so the editor must hold at least two line edits, in column
      // order.
      auto aEdits = editor.findChildren<QLineEdit*>();
      aEdits[0]->setText(cFirst);
      aEdits[1]->setText(cSecond);
      clickButton("&Save")(editor);
    };
  };
  // The first column holds numbers, so saving "seven" raises the alert. Return dismisses it, the
  // same editor takes "7" and closes, and Escape ends the grid: five steps, five titles.
  const auto aSeen =
      driveModals([&] { XBROWSE(aData, std::string("edit"), false, {}, Value(), {}, true, true); },
                  {clickTool("Edit"), setFields("seven", "changed"),
                   pressKey(Qt::Key_Return),  // the alert; the editor stays open
                   setFields("7", "changed"), pressKey(Qt::Key_Escape)});
  std::vector<QString> aTitles;
  for (const auto& seen : aSeen)
    aTitles.push_back(seen.cTitle);
  EXPECT_EQ(aTitles, (std::vector<QString>{"edit", "edit", "Alert", "edit", "edit"}));
  // The 7 must come back as a number; the string "7" would not compare equal.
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
  // The row is looked for in the caller's own array, since the grid edits that and not a copy.
  ASSERT_EQ(aData.items().size(), 2u);
  EXPECT_EQ(aData.items()[1], json(R"({"id": "2", "name": "b"})"))
      << "a blank new field takes text";
}

TEST(XBrowseActions, printPreviewsEveryRowTitledWithTheWindow_andDoesNothingWithoutRows) {
  Value hData = Value::map();
  // Enough rows that the report cannot fit on one page.
  for (int i = 0; i < 300; ++i)
    hData.mapRef().assign("k" + std::to_string(i), Value::integer(i));
  int nPages = 0;
  const auto aSeen = driveModals([&] { XBROWSE(hData, std::string("report")); },
                                 {clickTool("Print"),
                                  [&](QWidget& preview) {
                                    // Lets pending events run so that the preview has laid out its
                                    // pages before they are counted.
                                    QApplication::processEvents();
                                    nPages = preview.findChild<QPrintPreviewWidget*>()->pageCount();
                                    static_cast<QDialog&>(preview).reject();
                                  },
                                  pressKey(Qt::Key_Escape)});
  ASSERT_EQ(aSeen.size(), 3u);
  EXPECT_EQ(aSeen[1].cClass, "QPrintPreviewDialog");
  EXPECT_EQ(aSeen[1].cTitle, "report");
  EXPECT_GT(nPages, 1);

  // One step clicks Print and then closes the grid; a preview opened by the click would show up as
  // a second window.
  const auto aEmpty =
      driveModals([] { XBROWSE(Value::map(), std::string("empty")); }, {[](QWidget& window) {
                    QTest::mouseClick(buttonOf(window, "Print"), Qt::LeftButton);
                    QTest::keyClick(&gridOf(window), Qt::Key_Escape);
                  }});
  EXPECT_EQ(aEmpty.size(), 1u);
}

// Stands in for the desktop: records the files it is asked to open.
class FileOpener : public QObject {
  Q_OBJECT

 public:
  // Qt calls the handler by the name of its slot, which is why the class needs Q_OBJECT and the
  // moc include at the end. The handler is global to the process, so the destructor must take it
  // back before the object goes.
  FileOpener() { QDesktopServices::setUrlHandler("file", this, "open"); }
  ~FileOpener() override { QDesktopServices::unsetUrlHandler("file"); }
  QList<QUrl> aOpened;

 public slots:
  void open(const QUrl& url) { aOpened << url; }
};

TEST(XBrowseActions, excelWritesAWorkbookAndHasTheDesktopOpenIt_andDoesNothingWithoutRows) {
  FileOpener opener;
  driveModals([] { XBROWSE(json(R"({"a": "=cmd|' /C calc'!A0"})"), std::string("SIN CURL")); },
              {[](QWidget& window) {
                // Two exports of the same grid, so that their folders can be compared below.
                QTest::mouseClick(buttonOf(window, "Excel"), Qt::LeftButton);
                QTest::mouseClick(buttonOf(window, "Excel"), Qt::LeftButton);
                QTest::keyClick(&gridOf(window), Qt::Key_Escape);
              }});
  ASSERT_EQ(opener.aOpened.size(), 2);
  const QFileInfo workbook(opener.aOpened[0].toLocalFile());
  EXPECT_TRUE(workbook.exists());
  EXPECT_EQ(workbook.fileName(), "SIN CURL.xlsx");
  EXPECT_NE(opener.aOpened[0], opener.aOpened[1]) << "each export gets a folder of its own";
  EXPECT_EQ(workbook.dir().dirName().left(8), "wscheck-");
  // Removes the folder each export made, not just the workbook in it.
  for (const QUrl& url : opener.aOpened)
    QDir(QFileInfo(url.toLocalFile()).path()).removeRecursively();

  driveModals([] { XBROWSE(Value::map(), std::string("empty")); }, {[](QWidget& window) {
                QTest::mouseClick(buttonOf(window, "Excel"), Qt::LeftButton);
                QTest::keyClick(&gridOf(window), Qt::Key_Escape);
              }});
  // The opener still holds the two files from the first half, so an unchanged count means that
  // nothing was exported.
  EXPECT_EQ(opener.aOpened.size(), 2);
}

TEST(XBrowseActions, selectRunsTheHookWithTheGridAndColumn_thenCloses) {
  struct Case {
    const char* cHow;
    Step step;
  };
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
                    // Puts header, cell text and row in one string: "Value=1@1" is column Value,
                    // text 1, first row.
                    cSelected =
                        oCol->cHeader + "=" + oCol->StrData() + "@" + std::to_string(oBrw.nArrayAt);
                  });
        },
        {[&](QWidget& window) {
          // Leaves the first column, so a hook that was always given that one would fail.
          brwOf(window).GoRight();
          c.step(window);
        }});
    // No step closes the window, so a single entry and a returned call mean that selecting did.
    EXPECT_EQ(aSeen.size(), 1u) << c.cHow << ": the window closed";
    EXPECT_EQ(cSelected, "Value=1@1") << c.cHow;
  }
}

}  // namespace
}  // namespace ws

#include "xbrowse_actions_test.moc"

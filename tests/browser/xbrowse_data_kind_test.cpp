/*
 * Checks how a value or a file becomes the data that the browser shows, and how text typed into a
 * cell becomes a value again. Each test runs over a table of cases and labels a failure with the
 * text, name or path of the case. The file tests write real files into a temporary folder that
 * belongs to the fixture, so a test finds only what it wrote itself and the folder goes away with
 * it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "browser/data_kind.h"
#include "browser/record_editor.h"
#include "values/value_map.h"
#include "values/value_text.h"

namespace ws {
namespace {

Value one(const Value& uHeld) {
  return Value::array({uHeld});
}

TEST(DataKind, mapsAndArraysAreBrowsedAsTheyAre_everythingElseAsOneCell) {
  const Value hMap = Value::map();
  const Value aArray = Value::array({Value::integer(1)});
  struct Case {
    const char* cWhat;
    Value uData;
    Value uExpected;
    bool lAutoFit;
  };
  const Case cases[] = {
      {"map", hMap, hMap, true},
      {"array", aArray, aArray, false},
      {"nil", Value(), one(Value::string("")), false},
      {"string", Value::string("/etc/passwd"), one(Value::string("/etc/passwd")), false},
      {"number", Value::floating(1.5, 1), one(Value::floating(1.5, 1)), false},
      {"logical", Value::logical(false), one(Value::logical(false)), false},
      {"date", Value::date(2460000), one(Value::date(2460000)), false},
  };
  for (const Case& c : cases) {
    const BrowseData data = browseDataOf(c.uData);
    EXPECT_EQ(data.uData, c.uExpected) << c.cWhat;
    EXPECT_EQ(data.lAutoFit, c.lAutoFit) << c.cWhat;
  }
  // Equality would also hold for a copy. Equal identities show that both handles refer to one map,
  // so a change made through one is seen through the other.
  EXPECT_EQ(browseDataOf(hMap).uData.identity(), hMap.identity()) << "the map is shared";
}

class FileKindTest : public ::testing::Test {
 protected:
  // The file is opened without text mode, so line ends and NUL bytes reach the disk as given. It
  // is closed, and so flushed, when it goes out of scope, before the caller can use the returned
  // path.
  std::string write(const char* cName, const QByteArray& bytes) {
    QFile file(folder.filePath(cName));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName().toStdString();
  }
  QTemporaryDir folder;
};

TEST_F(FileKindTest, jsonFilesFollowTheReplyRule_textFilesBecomeTheirLines) {
  struct Case {
    const char* cName;
    QByteArray bytes;
    const char* cExpected;  // literal form of the browsed value
  };
  // The extension counts in either case, and an array left open is still read. Text that is no
  // JSON gives an empty map but is shown all the same. In a text file both \r\n and \n end a line,
  // a blank line in the middle stays as an element, and a final line end adds none.
  const Case cases[] = {
      {"reply.json", R"({"a": [1, "x"]})", R"({ "a" => {1,"x"} })"},
      {"UPPER.JSON", "[1, 2", "{1,2}"},
      {"broken.json", "not json", "{=>}"},
      // A reply that is a string is data, even when it names a file.
      {"path.json", R"("/etc/passwd")", R"({"/etc/passwd"})"},
      {"lines.txt", "first\r\nsecond\n\nlast", R"({"first","second","","last"})"},
      {"trailing.csv", "a;b\n", R"({"a;b"})"},
      {"empty.txt", "", "{}"},
  };
  for (const Case& c : cases) {
    const FileBrowse file = browseFileData(write(c.cName, c.bytes));
    ASSERT_TRUE(file.lShown) << c.cName << ": " << file.cNotice;
    EXPECT_EQ(VALUETOEXP(file.data.uData), c.cExpected) << c.cName;
  }
}

TEST_F(FileKindTest, binaryMissingAndFolderPathsGiveANoticeInsteadOfData) {
  struct Case {
    std::string cPath;
    const char* cNoticeHas;
  };
  // The length is given because the bytes contain NULs: without it the array would end at the
  // first one and hold 8 bytes instead of 16.
  QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  const Case cases[] = {
      {write("image.png", png), "binary"},
      {write("data.json.bin", QByteArray("abc\0def", 7)), "binary"},
      {folder.filePath("missing.json").toStdString(), "Cannot open"},
      {folder.path().toStdString(), "folder"},
  };
  for (const Case& c : cases) {
    const FileBrowse file = browseFileData(c.cPath);
    EXPECT_FALSE(file.lShown) << c.cPath;
    EXPECT_NE(file.cNotice.find(c.cNoticeHas), std::string::npos) << file.cNotice;
  }
}

TEST(RecordEditorText, editedTextIsReadByTheTypeOfTheFieldsValue) {
  struct Case {
    const char* cText;
    Value uOld;
    std::optional<Value> uExpected;
  };
  // The old value chooses how the text is read, and nullopt means that the text is refused. A
  // number loses its outer blanks and keeps its decimals as typed, so "-3.250" turns an integer
  // into a floating value with 3 decimals. The year 99 is read as 1999, and a day that does not
  // exist, such as 30 February, is refused. A string keeps its blanks, and a nil field takes the
  // text as a string.
  const Case cases[] = {
      {" 42 ", Value::integer(1), Value::integer(42)},
      {"-3.250", Value::integer(1), Value::floating(-3.25, 3)},
      {"4x", Value::integer(1), std::nullopt},
      {"", Value::integer(1), Value::integer(0)},
      {".t.", Value::logical(false), Value::logical(true)},
      {"false", Value::logical(true), Value::logical(false)},
      {"maybe", Value::logical(true), std::nullopt},
      {"12/31/99", Value::date(1), Value::date(2451544)},
      {"2024-02-29", Value::date(1), Value::date(2460370)},
      {"02/30/24", Value::date(1), std::nullopt},
      {"  /  /  ", Value::date(1), Value::date(0)},
      {" as typed ", Value::string("x"), Value::string(" as typed ")},
      {"12", Value(), Value::string("12")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(valueFromEditText(c.cText, c.uOld), c.uExpected) << c.cText;
}

}  // namespace
}  // namespace ws

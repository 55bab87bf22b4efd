// Runs the program's start-up and shutdown around a MAIN that raises the
// failure its first argument names, and answers each error dialog with the
// action its second argument names (enter, esc, close, quit, retry, default,
// raise, screenshot). It prints "step NAME" as each step begins and a line
// for everything the tests watch: each error dialog as it appears, what a
// hook or post-error action was given, how the raised operation ended.

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_sequence.h"
#include "errors/error_settings.h"
#include "platform/event_guard.h"
#include "platform/modal_loop.h"
#include "runtime/call_frames.h"
#include "runtime/error_launch.h"
#include "runtime/process_state.h"
#include "values/value_text.h"

namespace {

using ws::Value;

void say(std::string_view cLine) {
  std::printf("%.*s\n", static_cast<int>(cLine.size()), cLine.data());
  std::fflush(stdout);
}

std::string cAction;      // how to answer an error dialog
std::string cScreenshot;  // where the screenshot action saves its picture

ws::Ref<ws::ErrorRecord> record(int nGenCode, bool lRetry, bool lDefault, int nOsCode = 0) {
  auto oError = ws::makeErrorRecord("SCENARIO", nGenCode, 77, "OPERATE");
  oError->CANRETRY = Value::logical(lRetry);
  oError->CANDEFAULT = Value::logical(lDefault);
  oError->OSCODE = Value::integer(nOsCode);
  return oError;
}

// Raises a failure and says how the operation ended.
void raise(const ws::Ref<ws::ErrorRecord>& oError) {
  const Value uResult = ws::raiseError(oError, Value::string("default"));
  say("result " + ws::CVALTOCHAR(uResult) + " neterr " + (ws::NETERR() ? ".T." : ".F."));
}

QPushButton* button(QWidget* pDialog, const char* cName) {
  return pDialog->findChild<QPushButton*>(cName);
}

std::string buttonsOf(QWidget* pDialog) {
  std::string cText;
  QPushButton* pDefault = nullptr;
  for (const char* cName : {"retryButton", "quitButton", "defaultButton"}) {
    QPushButton* pButton = button(pDialog, cName);
    if (!pButton) continue;
    if (!cText.empty()) cText += ',';
    cText += pButton->text().remove('&').toStdString() + "@" + std::to_string(pButton->x());
    if (pButton->isDefault()) pDefault = pButton;
  }
  return cText + " default=" + (pDefault ? pDefault->text().remove('&').toStdString() : "none");
}

void saveScreenshot(QWidget* pDialog) {
  // Wait until the window is on the screen and painted.
  if (!QTest::qWaitForWindowExposed(pDialog)) say("screenshot: window not exposed");
  QTest::qWait(300);
  QPixmap picture;
  if (QScreen* pScreen = pDialog->screen()) {
    const QRect frame = pDialog->frameGeometry();
    picture = pScreen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  }
  if (picture.isNull()) picture = pDialog->grab();
  say(std::string("screenshot ") +
      (picture.save(QString::fromStdString(cScreenshot)) ? "saved" : "failed"));
}

// A failure raised by the dialog's own button processing.
void raiseFromFileButton(QWidget* pDialog) {
  QPushButton* pFile = button(pDialog, "fileButton");
  QObject::connect(pFile, &QPushButton::clicked, pFile, [] {
    ws::guardEvent([] {
      say("raising inside the dialog");
      auto oSecond = record(ws::kGenWrite, false, false);
      oSecond->DESCRIPTION = Value::string("second failure");
      ws::raiseError(oSecond);
      say("returned inside the dialog");
    });
  });
  QTest::mouseClick(pFile, Qt::LeftButton);
}

void answer(QWidget* pDialog) {
  const std::map<std::string, std::function<void()>> actions = {
      {"enter", [&] { QTest::keyClick(pDialog, Qt::Key_Return); }},
      {"esc", [&] { QTest::keyClick(pDialog, Qt::Key_Escape); }},
      {"close", [&] { pDialog->close(); }},
      {"quit", [&] { QTest::mouseClick(button(pDialog, "quitButton"), Qt::LeftButton); }},
      {"retry", [&] { QTest::mouseClick(button(pDialog, "retryButton"), Qt::LeftButton); }},
      {"default", [&] { QTest::mouseClick(button(pDialog, "defaultButton"), Qt::LeftButton); }},
      {"raise", [&] { raiseFromFileButton(pDialog); }},
      {"screenshot",
       [&] {
         saveScreenshot(pDialog);
         QTest::keyClick(pDialog, Qt::Key_Escape);
       }},
  };
  const auto found = actions.find(cAction);
  if (found != actions.end()) found->second();
}

// Watches for error dialogs and answers each one once.
void startDialogDriver() {
  auto* pTimer = new QTimer(qApp);
  QObject::connect(pTimer, &QTimer::timeout, pTimer, [] {
    ws::guardEvent([] {
      QWidget* pModal = QApplication::activeModalWidget();
      if (!pModal || pModal->objectName() != "errorDialog" || pModal->property("answered").toBool())
        return;
      pModal->setProperty("answered", true);
      const auto* pMessage = pModal->findChild<QLabel*>("messageLabel");
      say("dialog " + buttonsOf(pModal) + " message=" + pMessage->text().toStdString());
      answer(pModal);
    });
  });
  pTimer->start(20);
}

// Says which file the error dialog asked the desktop to open.
class ViewerWatch : public QObject {
  Q_OBJECT
 public:
  ViewerWatch() { QDesktopServices::setUrlHandler("file", this, "open"); }
  ~ViewerWatch() override { QDesktopServices::unsetUrlHandler("file"); }
 public slots:
  void open(const QUrl& url) { say("viewer " + url.toLocalFile().toStdString()); }
};

// An object whose class name cannot be given: building a report that shows
// it raises a failure every time.
class Unnameable final : public ws::Object {
 public:
  std::string className() const override {
    ws::raiseError(record(ws::kGenDataType, false, false));
    return "UNNAMEABLE";
  }
};

void retryInBrowser() {
  // Any dialog run by runModal keeps a window message loop running, as the
  // data browser does.
  QDialog browser;
  QTimer::singleShot(0, &browser, [&browser] {
    ws::guardEvent([&browser] {
      auto oError = record(ws::kGenRead, true, false);
      int nAttempt = 0;
      ws::raiseUntilSettled([&] {
        ++nAttempt;
        say("attempt " + std::to_string(nAttempt) + " tries " + ws::CVALTOCHAR(oError->TRIES));
        return nAttempt < 3 ? ws::Attempt::failed(oError)
                            : ws::Attempt::succeeded(Value::logical(true));
      });
      say("operation done");
      browser.accept();
    });
  });
  ws::runModal(browser);
  say("browser closed");
}

void* volatile pExhausted = nullptr;

// Asks for more memory than any machine gives, from a procedure of its own.
void exhaustMemory() {
  ws::CallFrame oFrame("EXHAUST", "error_scenario.cpp", 2);
  pExhausted = ::operator new (std::size_t{1} << 46);
}

Value sayingBlock(std::string cWhat) {
  return ws::makeBlock(
      [cWhat](std::span<const Value> aArgs) {
        std::string cLine = cWhat;
        for (const Value& uArg : aArgs) {
          if (uArg.isArray()) {
            cLine += " [" + std::to_string(uArg.items().size()) + " lines]";
          } else if (uArg.isObject()) {
            cLine += " " + uArg.objectRef().className();
          } else {
            cLine += " " + std::string(uArg.str().substr(0, 11));
          }
        }
        say(cLine);
        return Value();
      },
      "SCENARIO");
}

void scenarioMain(const std::vector<std::string>& aArgs) {
  ws::CallFrame oFrame("MAIN", "error_scenario.cpp", 1);
  oFrame.local(Value::string("s3cr3t"), ws::Shown::Secret);
  const std::string cScenario = aArgs.empty() ? "" : aArgs[0];
  cAction = aArgs.size() > 1 ? aArgs[1] : "";
  cScreenshot = aArgs.size() > 2 ? aArgs[2] : "";
  startDialogDriver();
  ViewerWatch viewer;

  if (cScenario == "zero-divisor") {
    auto oError = record(ws::kGenZeroDivisor, false, false);
    oError->CANSUBSTITUTE = Value::logical(true);
    raise(oError);
  } else if (cScenario == "shared-open-32") {
    raise(record(ws::kGenOpen, false, true, 32));
  } else if (cScenario == "shared-open-5") {
    raise(record(ws::kGenOpen, false, true, 5));
  } else if (cScenario == "open-2") {
    raise(record(ws::kGenOpen, false, true, 2));
  } else if (cScenario == "append-lock") {
    raise(record(ws::kGenAppendLock, false, true));
  } else if (cScenario == "quit-only") {
    raise(record(ws::kGenWrite, false, false));
  } else if (cScenario == "retry") {
    raise(record(ws::kGenWrite, true, false));
  } else if (cScenario == "default") {
    ws::SETPOSTERRORACTION(sayingBlock("post action"));
    raise(record(ws::kGenWrite, false, true));
  } else if (cScenario == "all-choices") {
    ws::SETPOSTERRORACTION(sayingBlock("post action"));
    ws::CallFrame oQuery("RECUPERAINFO", "query.cpp", 88);
    oQuery.local(Value::string("https://localhost/factura/ws_msvc.php"));
    ws::CallFrame oSend(ws::methodFrameName("TOLEAUTO", "SEND"), "", 0);
    raise(record(ws::kGenWrite, true, true));
  } else if (cScenario == "retry-in-browser") {
    retryInBrowser();
  } else if (cScenario == "hook") {
    ws::SETERRORDIALOG(sayingBlock("hook"));
    ws::SETPOSTERRORACTION(sayingBlock("post action"));
    raise(record(ws::kGenWrite, true, true));
  } else if (cScenario == "dialog-failure") {
    ws::SETPOSTERRORACTION(sayingBlock("post action"));
    auto oFirst = record(ws::kGenWrite, false, false);
    oFirst->DESCRIPTION = Value::string("first failure");
    raise(oFirst);
  } else if (cScenario == "header-args") {
    // The header list of the libcurl query, in a variable and as arguments.
    const Value aHeaders = Value::array({Value::string("Authorization: Basic c2NlbmFyaW86czNjcjN0"),
                                         Value::string("Content-Type: application/json")});
    ws::CallFrame oQuery("QUERY", "query.cpp", 12);
    oQuery.local(aHeaders);
    auto oError = record(ws::kGenWrite, false, false);
    oError->ARGS = Value::array({Value::string("Authorization: Basic c2NlbmFyaW86czNjcjN0"),
                                 aHeaders, Value::string("basic c2NlbmFyaW86czNjcjN0")});
    raise(oError);
  } else if (cScenario == "memory-in-handler") {
    ws::SETERRORDIALOG(ws::makeBlock(
        [](std::span<const Value>) {
          exhaustMemory();
          return Value();
        },
        "SCENARIO"));
    raise(record(ws::kGenWrite, false, false));
  } else if (cScenario == "nested") {
    oFrame.local(Value::object(ws::Ref<ws::Object>(new Unnameable())));
    raise(record(ws::kGenWrite, false, false));
  }
  say("main done");
}

}  // namespace

int main(int argc, char** argv) {
  ws::RunOptions options;
  options.fnMain = scenarioMain;
  options.fnStepStarted = [](std::string_view cStep) { say("step " + std::string(cStep)); };
  return ws::runSequence(argc, argv, options);
}

#include "error_scenario.moc"
